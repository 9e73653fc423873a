#pragma once
// The photo strip of a player card: a small table of thumbnails, two a row. On the player's own wall it also has
// an add item (credentials from the server, the phone's picture picker, the upload to the photo storage, the
// photo registered with the server) and a delete item (a delete mode in which a tapped photo is taken off the
// server's list, out of the storage and out of the local cache). Outside delete mode a thumbnail opens the viewer
// (`Photo`). The owner hands the list in (`updataPhotoWall`); the wall never asks for it.
//
//   Creation    create(isSelf), setGameScene (for the loading indication), setIsSelf
//   List        updataPhotoWall, updataView (reload, keeping the scroll), requestPhotoIco, onDownloadPhotoIco
//   Adding      onClickAdd, onPhotoSignResp, onPickedPhoto, uploadPhotoOK, onChangePhotoResp
//   Deleting    onClickDel (delete mode), onClickPhoto, onChangePhotoResp, onPhotoSignResp
//   Table       the data source and delegate of the strip
//
// Items in display order: one thumbnail per photo whose thumbnail has arrived, then on an own wall the add item,
// then on an own wall with photos the delete item. Thumbnails load one at a time in list order, from the cache
// ("photo/<name>_ico.png" in the writable path) or from the photo's url + "!test"; a list handed in later makes
// the results for the earlier one stale (`getGeneration`). Photo names from outside become cache paths, so a
// list entry whose name is no photo name (UPYunHelper::isPhotoName) is left out.
//
// Replies: every wall hears every PhotoSign and ChangePhoto reply. A wall acts only on the reply its own pending
// operation waits for (`getPendingOp`, set when it sends); another player's wall never acts. While a request of
// its own is out, the add item and deleting taps do nothing. The storage credentials live in memory only and are
// never logged. Engine thread only; transfer and picker results that arrive after the wall is gone are dropped.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/TableView.h"
#include "src/net/HandlerGame.h"
#include "src/net/PhotoInfo.h"
#include "src/net/PhotoSign.h"

class GameScene;

class PhotoWall : public engine::Node,
                  public engine::TableViewDataSource,
                  public engine::TableViewDelegate,
                  public HandlerGame::Listener {
public:
    // The operation a wall has under way.
    enum PendingOp { Pending_None = 0, Pending_Add = 1, Pending_Delete = 2 };
    // What that operation waits for.
    enum Awaiting { Await_None = 0, Await_Sign = 1, Await_Picker = 2, Await_Upload = 3, Await_Change = 4 };

    static constexpr int kAddAction = 1;
    static constexpr int kDeleteAction = 2;
    static constexpr int kViewerZOrder = 1001;
    static constexpr int kTableZOrder = 5;
    static constexpr float kThumbnailSide = 66;
    static constexpr int kAddFailedText = 223;
    static constexpr int kDeletedText = 225;
    static constexpr int kDeleteFailedText = 226;
    static constexpr int kNoPictureText = 227;
    // Node names of the items, for tests and captures.
    static constexpr const char* kAddItemName = "photoAdd";
    static constexpr const char* kDeleteItemName = "photoDelete";
    static constexpr const char* kDeleteMarkName = "photoDeleteMark";
    static constexpr const char* kFrameName = "photoFrame";

    static PhotoWall* create(bool isSelf);
    using engine::Node::init;
    virtual bool init(bool isSelf);
    ~PhotoWall() override;

    void setGameScene(GameScene* scene) { _gameScene = scene; }
    void setIsSelf(bool isSelf);

    // --- list ---
    // A new list: later results for the previous one are ignored; thumbnails load from the first photo.
    void updataPhotoWall(const std::vector<PhotoInfo>& photos);
    void updataView();
    // Takes the cached thumbnails that follow in one go, then starts the download of the next missing one.
    void requestPhotoIco();
    // A thumbnail download's result: (generation, file) or (-1, "").
    void onDownloadPhotoIco(int tag, const std::string& file);

    // --- adding and deleting ---
    void onClickAdd(engine::Ref* sender);
    void onClickDel(engine::Ref* sender);
    void onClickPhoto(engine::Ref* sender);
    // The picker's saved picture.
    void onPickedPhoto(const std::string& path);
    void uploadPhotoOK(int code, int error, PhotoInfo info);
    void onPhotoSignResp(protodata::PhotoSignResponse* response) override;
    void onChangePhotoResp(protodata::ChangePhotoResponse* response) override;

    // --- table ---
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    // --- cache paths (writable path + "photo/...") ---
    static std::string thumbnailPath(const std::string& name);
    static std::string picturePath(const std::string& name);

    // --- read by the card and tests ---
    bool getIsSelf() const { return _isSelf; }
    bool isDeleteMode() const { return _deleteMode; }
    int getGeneration() const { return _generation; }
    const std::vector<PhotoInfo>& getPhotos() const { return _photos; }
    const std::vector<std::string>& getThumbnails() const { return _thumbnails; }
    PendingOp getPendingOp() const { return _pending; }
    Awaiting getAwaiting() const { return _awaiting; }
    const PhotoInfo& getPendingPhoto() const { return _pendingPhoto; }
    engine::TableView* getTableView() const { return _tableView; }
    int getItemCount() const;

protected:
    PhotoWall() = default;

private:
    void createFolder();
    void initBaseView();
    engine::Node* createItem(int position);
    engine::Node* createThumbnail(int index);
    // A request of this wall is out (or an upload runs): new operations wait.
    bool isBusy() const;
    void finishOperation();
    void removeCacheFiles(const std::string& name);
    void showAlert(const std::string& text) const;

    engine::TableView* _tableView = nullptr; // child
    GameScene* _gameScene = nullptr;         // not owned; the scene outlives the card
    bool _isSelf = true;
    std::vector<PhotoInfo> _photos;
    std::vector<std::string> _thumbnails;
    int _generation = 0;
    PhotoInfo _pendingPhoto;
    PhotoSign _credentials;
    bool _deleteMode = false;
    PendingOp _pending = Pending_None;
    Awaiting _awaiting = Await_None;
    bool _downloading = false; // a thumbnail download of this wall runs (of any generation)
    // Expires with the wall; callbacks of transfers and of the picker hold it weakly.
    std::shared_ptr<char> _alive = std::make_shared<char>();
};
