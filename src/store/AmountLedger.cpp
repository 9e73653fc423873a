#include "src/store/AmountLedger.h"

#include <algorithm>

namespace {

void addInto(AmountLedger::Changes& into, const AmountLedger::Changes& n, long long sign = 1) {
    for (int f = 0; f < AmountLedger::kFieldCount; ++f)
        into.field[f] += sign * n.field[f];
}

} // namespace

bool AmountLedger::Changes::empty() const {
    return exp.empty() && std::all_of(std::begin(field), std::end(field), [](long long n) { return n == 0; });
}

// ---- the server's own changes ------------------------------------------------------------------------

void AmountLedger::owe(Field f, long long n) {
    if (n > 0)
        _owed[f] += n;
}

long long AmountLedger::collectOwed(Field f, long long n) {
    const long long granted = std::clamp(n, 0LL, _owed[f]);
    _owed[f] -= granted;
    _unheard[f] += n - granted;
    return granted;
}

// ---- requests ----------------------------------------------------------------------------------------

void AmountLedger::dropped(const Entry& entry) {
    // The server never charged it: the price stays out of the roles until a whole role gives it back.
    addInto(_refused, entry.charge);
}

void AmountLedger::dropGone(const StillQueued& stillQueued) {
    if (!stillQueued)
        return;
    auto gone = std::stable_partition(_entries.begin(), _entries.end(),
                                      [&stillQueued](const Entry& entry) { return stillQueued(entry.cmdIndex); });
    for (auto it = gone; it != _entries.end(); ++it)
        dropped(*it);
    _entries.erase(gone, _entries.end());
}

void AmountLedger::queued(int32_t cmdIndex, bool carriesRole, const StillQueued& stillQueued) {
    dropGone(stillQueued);
    if (cmdIndex <= 0)
        return;
    // A new connection numbers its requests from 1 again: an old entry of the same number is gone.
    auto same = std::find_if(_entries.begin(), _entries.end(),
                             [cmdIndex](const Entry& entry) { return entry.cmdIndex == cmdIndex; });
    if (same != _entries.end()) {
        dropped(*same);
        _entries.erase(same);
    }
    Entry entry;
    entry.cmdIndex = cmdIndex;
    entry.carriesRole = carriesRole;
    entry.charge = _nextCharge;
    _nextCharge = Changes();
    _entries.push_back(std::move(entry));
}

AmountLedger::Changes AmountLedger::roleRead(int32_t cmdIndex, bool paymentPending) {
    (void)cmdIndex;
    Changes out = charges();
    addInto(out, _owed, -1);
    // While a payment is pending the server keeps its own premium currency: that change is still unheard.
    const long long kValue = _unheard[KValue];
    _unheard = Changes();
    if (paymentPending)
        _unheard[KValue] = kValue;
    return out;
}

void AmountLedger::replyBegins(int32_t cmdIndex) {
    _outer.push_back(_answering);
    _answering = Answering{Context::Reply, cmdIndex};
    auto it = std::find_if(_entries.begin(), _entries.end(),
                           [cmdIndex](const Entry& entry) { return entry.cmdIndex == cmdIndex; });
    if (it == _entries.end())
        return;
    // Requests go out one at a time: those ahead of the answered one left the queue unanswered.
    for (auto ahead = _entries.begin(); ahead != it; ++ahead)
        dropped(*ahead);
    // Answered: the server has taken its charge, and the reply's amounts have it.
    _entries.erase(_entries.begin(), it + 1);
}

void AmountLedger::pushBegins() {
    _outer.push_back(_answering);
    _answering = Answering{Context::Push, 0};
}

void AmountLedger::replyEnds() {
    if (_outer.empty()) {
        _answering = Answering();
        return;
    }
    _answering = _outer.back();
    _outer.pop_back();
}

// ---- writes ------------------------------------------------------------------------------------------

AmountLedger::Changes AmountLedger::charges() const {
    Changes sum = _nextCharge;
    addInto(sum, _refused);
    for (const Entry& entry : _entries)
        addInto(sum, entry.charge);
    return sum;
}

AmountLedger::Changes AmountLedger::overServer() const {
    Changes over = _unheard;
    addInto(over, charges());
    addInto(over, _owed, -1);
    return over;
}

AmountLedger::Write AmountLedger::serverWrite(const ServerAmounts& amounts) {
    Write write;
    write.amounts = amounts;
    if (_answering.context == Context::Push && amounts.serverTime > 0) {
        if (!_lastPush || _lastPush->serverTime <= amounts.serverTime)
            _lastPush = amounts;
    } else if (_answering.context == Context::Reply && _lastPush && amounts.serverTime > 0 &&
               amounts.serverTime < _lastPush->serverTime) {
        // Computed before the push: what the push wrote stands.
        write.amounts = *_lastPush;
        write.fromPush = true;
    }
    // A whole role gives back what a dropped request was charged with on the client.
    if (amounts.wholeRole)
        _refused = Changes();
    write.over = overServer();
    return write;
}

// ---- reset -------------------------------------------------------------------------------------------

void AmountLedger::reset(int roleId) {
    Changes carried = roleId != 0 && roleId == _carriedRole ? _carried : Changes();
    if (roleId != 0) {
        addInto(carried, _unheard);
        carried.exp.insert(carried.exp.end(), _unheard.exp.begin(), _unheard.exp.end());
    }
    *this = AmountLedger();
    if (roleId != 0 && !carried.empty()) {
        _carriedRole = roleId;
        _carried = std::move(carried);
    }
}

void AmountLedger::roleLoaded(int roleId) {
    if (_carriedRole == 0)
        return;
    if (roleId == _carriedRole) {
        addInto(_unheard, _carried);
        _unheard.exp.insert(_unheard.exp.end(), _carried.exp.begin(), _carried.exp.end());
    }
    _carriedRole = 0;
    _carried = Changes();
}

std::vector<int32_t> AmountLedger::entryIndices() const {
    std::vector<int32_t> out;
    out.reserve(_entries.size());
    for (const Entry& entry : _entries)
        out.push_back(entry.cmdIndex);
    return out;
}
