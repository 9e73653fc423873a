#pragma once
// The ledger of the player's counted amounts (coins, premium currency, stamina, experience, star, heart, fans):
// what the client changed that the server has not heard of, what each queued request is charged with, and what the
// server changed on its own. The player store owns it and writes every amount a reply or a push brings through it
// (`UserDB::applyServerAmounts`); the command client tells it what goes out and what comes back.
//
//   Local       changedLocally, gainedExp (the player's own changes; the server hears of them with the next role)
//   Server's    chargeNext (a price the server takes with the next request), owe / collectOwed (granted by the
//               server, shown on the client later)
//   Requests    queued, roleRead, replyBegins, pushBegins, replyEnds
//   Writes      serverWrite (which server amounts stand and what goes on top of them)
//   Reset       reset (a new game data set), roleLoaded
//
// Invariants (checkable against any sequence of calls):
//   1. One entry per queued request, in queue order; an entry leaves when its reply begins (answered) or when its
//      request is found gone from the queue (dropped). Entries ahead of an answered request were dropped.
//   2. For every amount: client = server + unheard + charges - owed, where the server value is the last one a reply
//      or a push wrote. A whole role that goes up carries client - charges + owed, so the server takes what it holds.
//   3. `unheard` is reset only when a role is read to go up (its premium currency not while a payment is pending:
//      the server keeps its own then) and carried over a reset to the next load of the same role; a change the
//      server makes itself (a charge, a grant, a drop it owes) is never in it.
//   4. Each charge is tied to the request it was taken for (the next one queued after it). It ends when that
//      request's reply begins; a dropped request's charge is kept out of the roles until the next whole role is
//      written, which then has the price back.
//   5. A reply whose server time is older than the last push's writes the push's amounts instead: the push came
//      later, and what it wrote is never taken back by an answer computed before it.
//
// Engine thread only; nothing is locked.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class AmountLedger {
public:
    // The counted amounts besides experience.
    enum Field { Money, KValue, Stamina, Star, Heart, Fans, kFieldCount };

    // Changes of the counted amounts. Sums are 64-bit, so no series of changes wraps.
    struct Changes {
        long long field[kFieldCount] = {};
        std::vector<int> exp; // each experience gain in order: a level is crossed by the rule of each

        long long& operator[](Field f) { return field[f]; }
        long long operator[](Field f) const { return field[f]; }
        bool empty() const;
    };

    // Amounts the server wrote: only the present ones are written. `serverTime` is the role's clock (0: none).
    struct ServerAmounts {
        std::optional<int> value[kFieldCount];
        std::optional<int> level; // with `exp`: experience and level are written together
        std::optional<int> exp;
        int serverTime = 0;
        bool wholeRole = false; // a whole role (it has every amount, and ends refused charges)
    };

    // What a server write does: the server amounts that stand and the changes added over them.
    struct Write {
        ServerAmounts amounts;
        Changes over;
        bool fromPush = false; // the amounts are the last push's (the reply was older)
    };

    // ---- local changes -------------------------------------------------------------------------------
    // The player changed `f` by n on the client (a spend is negative).
    void changedLocally(Field f, long long n) { _unheard[f] += n; }
    void gainedExp(int n) { _unheard.exp.push_back(n); }

    // ---- the server's own changes --------------------------------------------------------------------
    // A price taken on the client that the server takes with the next request queued.
    void chargeNext(Field f, long long n) { _nextCharge[f] += n; }
    // The server has granted n of `f` that the client shows later (a drop still to collect).
    void owe(Field f, long long n);
    // n of `f` collected: returns the part the server had granted (owed no more); the rest is a local change.
    long long collectOwed(Field f, long long n);

    // ---- requests ------------------------------------------------------------------------------------
    // Whether a request number is still queued at the connection (in flight, waiting or held).
    using StillQueued = std::function<bool(int32_t cmdIndex)>;
    // The request numbered `cmdIndex` (above 0) was queued; entries whose requests are gone are dropped first.
    void queued(int32_t cmdIndex, bool carriesRole, const StillQueued& stillQueued);
    // The request numbered `cmdIndex` goes out with the role: returns what the role leaves out of the record's
    // amounts (charges - owed), and from now on the server has heard of everything else.
    Changes roleRead(int32_t cmdIndex, bool paymentPending);
    // The reply to the request numbered `cmdIndex` is being handled / a reply the server sent unasked is; until
    // `replyEnds`.
    void replyBegins(int32_t cmdIndex);
    void pushBegins();
    void replyEnds();

    // ---- writes --------------------------------------------------------------------------------------
    // The server wrote `amounts` now: which amounts stand (these, or the last push's for an older reply) and what
    // the client adds over them (unheard + charges - owed).
    Write serverWrite(const ServerAmounts& amounts);

    // ---- reset ---------------------------------------------------------------------------------------
    // A new game data set (log-out or start-over): everything goes, but what the server has not heard of is
    // carried to the next load of the role `roleId` (0: to none).
    void reset(int roleId);
    // A whole role of `roleId` is about to be written: what a reset carried for it is unheard again.
    void roleLoaded(int roleId);

    // ---- state, for the store's log lines and the tests --------------------------------------------
    const Changes& unheard() const { return _unheard; }
    // The charges of the requests queued, of the next one and of those dropped, summed.
    Changes charges() const;
    const Changes& owed() const { return _owed; }
    size_t entryCount() const { return _entries.size(); }
    // The entry numbers, in queue order.
    std::vector<int32_t> entryIndices() const;

private:
    struct Entry {
        int32_t cmdIndex = 0;
        bool carriesRole = false;
        Changes charge;
    };
    enum class Context { None, Reply, Push };

    void dropGone(const StillQueued& stillQueued);
    void dropped(const Entry& entry);
    Changes overServer() const;

    std::vector<Entry> _entries; // queue order
    Changes _unheard;
    Changes _nextCharge; // for the next request queued
    Changes _refused;    // charges of requests dropped unanswered, until the next whole role
    Changes _owed;
    struct Answering {
        Context context = Context::None;
        int32_t cmdIndex = 0;
    };
    Answering _answering;
    std::vector<Answering> _outer; // replies handled inside another's handling
    std::optional<ServerAmounts> _lastPush;
    int _carriedRole = 0;
    Changes _carried;
};
