/*
 * Keeps a player's photo list and a two-column table of its thumbnails, and runs adding and
 * deleting on the player's own wall. _thumbnails holds the local files for the first entries of
 * _photos in the same order, and an index into one is used for the other, so changes have to keep
 * them aligned. Adding goes through onClickAdd, onPhotoSignResp, onPickedPhoto, uploadPhotoOK and
 * onChangePhotoResp; deleting starts in onClickPhoto, passes onChangePhotoResp and ends in
 * onPhotoSignResp. _pending names the operation and _awaiting the step it waits for; a reply that
 * does not fit them is ignored.
 */
#include "src/social/PhotoWall.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/TextureCache.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ImagePicker.h"
#include "src/net/UPYunHelper.h"
#include "src/social/Photo.h"
#include "src/social/SocialUi.h"
#include "src/store/TextDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GameScene.h"

namespace {
const char* const kTag = "PhotoWall";
const engine::Size kTableSize(170, 160);
const engine::Size kRowSize(170, 80);
const engine::Vec2 kLeftItem(35, 40);
const engine::Vec2 kRightItem(135, 40);

// The text the server gets for one photo, both when it is added and when it is deleted: name p1
// and url u give p1$u.
std::string entryOf(const PhotoInfo& photo) {
    return photo.name + "$" + photo.url;
}

bool fileExists(const std::string& path) {
    return engine::FileUtils::getInstance()->exists(path);
}
} // namespace

PhotoWall* PhotoWall::create(bool isSelf) {
    return engine::createWithInit(new PhotoWall, isSelf);
}

PhotoWall::~PhotoWall() {
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    // The table is a child and outlives this body, so its bare pointers to the wall are cleared
    // before the wall's members go.
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
}

bool PhotoWall::init(bool isSelf) {
    if (!engine::Node::init())
        return false;
    HandlerGame::getInstance()->registerListener(this);
    createFolder();
    // Set before the table is built, because its first reload counts the items and that count
    // depends on _isSelf.
    _isSelf = isSelf;
    initBaseView();
    requestPhotoIco();
    return true;
}

void PhotoWall::createFolder() {
    const std::string folder = engine::FileUtils::getInstance()->writablePath() + "photo";
    if (!engine::FileUtils::getInstance()->createDirectory(folder))
        ENGINE_LOGE(kTag, "the photo cache folder cannot be made; thumbnails will fail");
}

void PhotoWall::initBaseView() {
    _tableView = engine::TableView::create(this, kTableSize);
    _tableView->setDirection(engine::ScrollView::Direction::VERTICAL);
    _tableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    _tableView->setDelegate(this);
    addChild(_tableView, kTableZOrder);
    _tableView->reloadData();
}

std::string PhotoWall::thumbnailPath(const std::string& name) {
    return engine::FileUtils::getInstance()->writablePath() + "photo/" + name + "_ico.png";
}

std::string PhotoWall::picturePath(const std::string& name) {
    return engine::FileUtils::getInstance()->writablePath() + "photo/" + name + ".png";
}

void PhotoWall::setIsSelf(bool isSelf) {
    _isSelf = isSelf;
    updataView();
}

// --- list ---

void PhotoWall::updataPhotoWall(const std::vector<PhotoInfo>& photos) {
    // Results still on their way carry the old number and are told apart by it. _downloading is
    // left alone: a running transfer still holds the single slot, and its callback restarts the
    // loading for the new list.
    ++_generation;
    _photos.clear();
    for (const PhotoInfo& photo : photos) {
        // The name becomes a cache path that is written and deleted: only photo names get that far.
        if (UPYunHelper::isPhotoName(photo.name))
            _photos.push_back(photo);
        else
            ENGINE_LOGW(kTag, "a photo entry with a name of %zu bytes is no photo name, left out", photo.name.size());
    }
    _thumbnails.clear();
    updataView();
    requestPhotoIco();
}

void PhotoWall::updataView() {
    // The offset is read before reloadData and put back after it; one with y above 0 is not
    // restored, so the position the reload gives stands.
    const engine::Vec2 offset = _tableView->getContentOffset();
    _tableView->reloadData();
    if (offset.y <= 0)
        _tableView->setContentOffset(offset);
}

// Each pass looks at the first photo that has no thumbnail yet. With A, B and D cached and C
// missing, it takes A and B, starts C and stops; D waits although its file is there, so
// _thumbnails stays aligned with _photos. When C arrives, the next call takes C and D together.
void PhotoWall::requestPhotoIco() {
    bool took = false;
    while (_thumbnails.size() < _photos.size()) {
        const PhotoInfo& photo = _photos[_thumbnails.size()];
        const std::string local = thumbnailPath(photo.name);
        if (fileExists(local)) {
            _thumbnails.push_back(local);
            took = true;
            continue;
        }
        // One download at a time; a running one (maybe for an earlier list) calls back here when it ends.
        if (!_downloading) {
            _downloading = true;
            const int generation = _generation;
            std::weak_ptr<char> alive = _alive;
            UPYunHelper::getInstance()->downloadFile(
                generation, photo.url + "!test", local, [this, alive, generation](int tag, std::string file) {
                    // Checked before any member is touched, since the wall may already be
                    // destroyed.
                    if (alive.expired())
                        return;
                    _downloading = false;
                    if (generation != _generation) {
                        requestPhotoIco(); // a stale result: the current list goes on
                        return;
                    }
                    onDownloadPhotoIco(tag, file);
                });
        }
        break;
    }
    if (took)
        updataView();
}

void PhotoWall::onDownloadPhotoIco(int tag, const std::string& file) {
    // The download slot is free again but nothing is retried here; loading goes on with the next
    // requestPhotoIco, after a new list or an added photo.
    if (tag == -1) {
        ENGINE_LOGW(kTag, "a thumbnail could not be fetched; the rest of this list waits");
        if (GameScene* scene = GameManager::getInstance()->getCurScene())
            scene->showAlert("", TextDB::getInstance()->getStringById(kNoPictureText), nullptr, 1, true);
        return;
    }
    if (tag != _generation || !fileExists(file))
        return;
    // The arrived file is taken in list order with any cached ones after it.
    requestPhotoIco();
}

// --- adding and deleting ---

bool PhotoWall::isBusy() const {
    // Await_Picker does not count, so an add whose picker never answers does not block the next
    // one; a new add puts the wall back to Await_Sign.
    return _awaiting == Await_Sign || _awaiting == Await_Upload || _awaiting == Await_Change;
}

void PhotoWall::finishOperation() {
    _pending = Pending_None;
    _awaiting = Await_None;
}

void PhotoWall::showAlert(const std::string& text) const {
    if (GameScene* scene = GameManager::getInstance()->getCurScene())
        scene->showAlert("", text, nullptr, 1, true);
}

void PhotoWall::onClickAdd(engine::Ref* sender) {
    if (!_isSelf || !SocialUi::isShown(sender))
        return;
    if (isBusy()) {
        ENGINE_LOGI(kTag, "a photo operation is under way; the add waits for it");
        return;
    }
    if (_deleteMode) {
        _deleteMode = false;
        updataView();
    }
    _pending = Pending_Add;
    // The step is noted before the request goes out, because a reply is only accepted in the
    // matching state.
    _awaiting = Await_Sign;
    HandlerGame::getInstance()->requestPhotoSign();
}

void PhotoWall::onClickDel(engine::Ref* sender) {
    if (!SocialUi::isShown(sender))
        return;
    _deleteMode = !_deleteMode;
    updataView();
}

void PhotoWall::onClickPhoto(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    // The tag is the index createThumbnail gave the button; it is checked against the list, which
    // may have shrunk since.
    if (!button || !SocialUi::isShown(sender) || button->getTag() < 0 ||
        static_cast<size_t>(button->getTag()) >= _photos.size())
        return;
    const PhotoInfo photo = _photos[static_cast<size_t>(button->getTag())];
    if (_deleteMode && _isSelf) {
        if (isBusy()) {
            ENGINE_LOGI(kTag, "a photo operation is under way; the delete waits for it");
            return;
        }
        _pendingPhoto = photo;
        _pending = Pending_Delete;
        // The server's list comes first; the stored and cached files follow only after it has
        // agreed.
        _awaiting = Await_Change;
        HandlerGame::getInstance()->requestChangePhoto(entryOf(photo), kDeleteAction);
        return;
    }
    Photo* viewer = Photo::create();
    if (!viewer)
        return;
    viewer->setPhoto(photo);
    engine::Node* host = getParent() && getParent()->getParent() ? getParent()->getParent() : getParent();
    if (!host)
        return;
    host->addChild(viewer, kViewerZOrder);
    // The viewer's origin on the screen's origin, wherever the card sits.
    viewer->setPosition(host->convertToNodeSpace(engine::Vec2(0, 0)));
}

// Serves both operations with fresh credentials: an add goes on to the picker, while a delete has
// already left the server's list and now removes the stored and cached files.
void PhotoWall::onPhotoSignResp(protodata::PhotoSignResponse* response) {
    if (!_isSelf || !response || _awaiting != Await_Sign)
        return;
    _credentials = PhotoSign::fromReply(*response);
    if (_pending == Pending_Add) {
        _awaiting = Await_Picker;
        std::weak_ptr<char> alive = _alive;
        ImagePicker::getInstance()->callImagePickerWithPhotoAndCamera(_credentials.photoIndex,
                                                                      [this, alive](std::string path) {
                                                                          if (!alive.expired())
                                                                              onPickedPhoto(path);
                                                                      });
        return;
    }
    if (_pending == Pending_Delete) {
        const PhotoInfo photo = _pendingPhoto;
        finishOperation();
        UPYunHelper::getInstance()->deleteFile(_credentials, photo, nullptr);
        if (_gameScene)
            _gameScene->closeLoading();
        updataView();
        removeCacheFiles(photo.name);
    }
}

void PhotoWall::onPickedPhoto(const std::string& path) {
    // Also drops a picture from an earlier picker when a newer add has gone back to waiting for
    // its credentials.
    if (_pending != Pending_Add || _awaiting != Await_Picker) {
        ENGINE_LOGI(kTag, "a picked picture with no add waiting for it, dropped");
        return;
    }
    _awaiting = Await_Upload;
    if (_gameScene)
        _gameScene->showLoading();
    std::weak_ptr<char> alive = _alive;
    UPYunHelper::getInstance()->uploadFile(path, _credentials, [this, alive](int code, int error, PhotoInfo info) {
        if (!alive.expired())
            uploadPhotoOK(code, error, info);
    });
}

void PhotoWall::uploadPhotoOK(int code, int error, PhotoInfo info) {
    if (_gameScene)
        _gameScene->closeLoading();
    if (_pending != Pending_Add || _awaiting != Await_Upload)
        return;
    // Only code 1 is success. The picture is then in the storage but not yet in the list; it joins
    // when the server confirms the change, so its name and url are kept in _pendingPhoto until
    // then.
    if (code == 1) {
        _pendingPhoto = info;
        _awaiting = Await_Change;
        HandlerGame::getInstance()->requestChangePhoto(entryOf(info), kAddAction);
        return;
    }
    finishOperation();
    ENGINE_LOGW(kTag, "the photo upload failed with %d", error);
    if (_gameScene)
        _gameScene->showAlert(
            "", TextDB::getInstance()->getStringById(kAddFailedText) + "   error:" + std::to_string(error), nullptr, 1,
            true);
}

void PhotoWall::onChangePhotoResp(protodata::ChangePhotoResponse* response) {
    if (!_isSelf || !response || _awaiting != Await_Change)
        return;
    const bool done = response->issuccess() == 1;
    if (_pending == Pending_Add) {
        finishOperation();
        if (!done) {
            showAlert(TextDB::getInstance()->getStringById(kAddFailedText));
            return;
        }
        // Appended at the end, so the existing thumbnails keep their places; if earlier ones are
        // still missing, the new one waits behind them.
        _photos.push_back(_pendingPhoto);
        requestPhotoIco();
        return;
    }
    if (_pending != Pending_Delete)
        return;
    if (!done) {
        finishOperation();
        showAlert(TextDB::getInstance()->getStringById(kDeleteFailedText));
        return;
    }
    auto it = std::find_if(_photos.begin(), _photos.end(),
                           [this](const PhotoInfo& p) { return p.name == _pendingPhoto.name; });
    if (it != _photos.end()) {
        const size_t at = static_cast<size_t>(it - _photos.begin());
        _photos.erase(it);
        // Thumbnails may lag behind the list: with 5 photos and 2 thumbnails, deleting index 1
        // shortens both, deleting index 3 only _photos.
        if (at < _thumbnails.size())
            _thumbnails.erase(_thumbnails.begin() + static_cast<std::ptrdiff_t>(at));
    }
    updataView();
    // Fresh credentials for the storage delete; the delete happens when they arrive, in or out of delete mode.
    _awaiting = Await_Sign;
    // _pending stays Pending_Delete, which is how onPhotoSignResp knows to delete rather than to
    // open the picker.
    HandlerGame::getInstance()->requestPhotoSign();
    showAlert(TextDB::getInstance()->getStringById(kDeletedText));
}

void PhotoWall::removeCacheFiles(const std::string& name) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& path : {thumbnailPath(name), picturePath(name)}) {
        // The texture is keyed by the path, so it goes along with the file; otherwise a later
        // photo of the same name could show the old picture.
        engine::TextureCache::getInstance()->removeTextureForKey(path);
        if (files->exists(path))
            files->remove(path);
    }
}

// --- table ---

int PhotoWall::getItemCount() const {
    // Counts arrived thumbnails, not photos. An own wall has the add item on top of that and, once
    // the list has photos, the delete item: 3 thumbnails make 5 items, an empty own wall makes 1.
    int count = static_cast<int>(_thumbnails.size());
    if (_isSelf)
        count += _photos.empty() ? 1 : 2;
    return count;
}

engine::Node* PhotoWall::createThumbnail(int index) {
    engine::Node* item = engine::Node::create();
    engine::Sprite* frame = SocialUi::sprite("data_photoBg.png");
    frame->setName(kFrameName);
    item->addChild(frame, 0);
    const std::string file = _thumbnails[static_cast<size_t>(index)];
    std::string image = file;
    if (!engine::TextureCache::getInstance()->addImage(file)) {
        ENGINE_LOGW(kTag, "thumbnail %d is no picture; removed, a stand-in is shown", index);
        frame->setVisible(false);
        // The entry stays in _thumbnails, so the indexes still match; with the file gone, the next
        // list that holds this photo downloads it again.
        engine::FileUtils::getInstance()->remove(file);
        image = "badPng.png";
    }
    BaseButton* button =
        BaseButton::createButton(ButtonType_Scale, image, "", [this](engine::Ref* sender) { onClickPhoto(sender); });
    button->setTag(index);
    button->openListProcess();
    if (engine::Sprite* picture = button->getButtonSpriteBg()) {
        // A centred square of the picture, shown 66 x 66.
        const engine::Size size = picture->getContentSize();
        // A 200 x 100 picture gives side 100, the rect (50, 0, 100, 100) and the scale 0.66.
        const float side = std::min(size.width, size.height);
        if (side > 0) {
            picture->setTextureRect(engine::Rect((size.width - side) / 2, (size.height - side) / 2, side, side));
            button->setScale(kThumbnailSide / side);
        }
    }
    item->addChild(button, 1);
    engine::Sprite* mark = SocialUi::sprite("data_btn5.png");
    mark->setName(kDeleteMarkName);
    mark->setAnchorPoint({1, 1});
    mark->setPosition(34, 34);
    // The mark reflects the mode at the time the item is built, so a change of mode shows only
    // after a reload.
    mark->setVisible(_deleteMode);
    item->addChild(mark, 5);
    return item;
}

engine::Node* PhotoWall::createItem(int position) {
    // With 3 thumbnails, positions 0 to 2 are pictures, 3 is the add item and 4 the delete item.
    if (position < static_cast<int>(_thumbnails.size()))
        return createThumbnail(position);
    const bool add = position == static_cast<int>(_thumbnails.size());
    BaseButton* button = BaseButton::createButton(ButtonType_Scale, add ? "data_btn2.png" : "data_btn4.png", "",
                                                  [this, add](engine::Ref* sender) {
                                                      if (add)
                                                          onClickAdd(sender);
                                                      else
                                                          onClickDel(sender);
                                                  });
    button->setName(add ? kAddItemName : kDeleteItemName);
    button->openListProcess();
    return button;
}

void PhotoWall::scrollViewDidScroll(engine::ScrollView* view) {
    (void)view;
}

void PhotoWall::scrollViewDidZoom(engine::ScrollView* view) {
    (void)view;
}

engine::TableViewCell* PhotoWall::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    engine::TableViewCell* cell = engine::TableViewCell::create();
    const int count = getItemCount();
    for (int column = 0; column < 2; ++column) {
        const int position = static_cast<int>(idx) * 2 + column;
        // An odd count leaves the right half of the last row empty: with 5 items, row 2 asks for
        // positions 4 and 5 and skips 5.
        if (position < 0 || position >= count)
            continue;
        engine::Node* item = createItem(position);
        item->setPosition(column == 0 ? kLeftItem : kRightItem);
        cell->addChild(item);
    }
    return cell;
}

void PhotoWall::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    (void)table;
    (void)cell;
}

engine::Size PhotoWall::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return kRowSize;
}

ssize_t PhotoWall::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    // Rounded up, so 5 items take 3 rows and 4 items take 2.
    return (getItemCount() + 1) / 2;
}
