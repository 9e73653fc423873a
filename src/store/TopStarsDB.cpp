#include "src/store/TopStarsDB.h"

#include <cstdlib>
#include <vector>

#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/store/BaseDB.h"
#include "src/store/LoginDB.h"

TopStarsDB* TopStarsDB::getInstance() {
    return engine::processSingleton<TopStarsDB>();
}

std::unique_ptr<TopStarsData> TopStarsDB::getStarDataByName(const std::string& name) {
    const BaseDB::Row row = BaseDB::getInstance()->getOne("top_stars", {{"name", name}});
    if (row.empty())
        return nullptr;
    auto field = [&row](const char* column) {
        auto it = row.find(column);
        return it == row.end() ? std::string() : it->second;
    };
    auto star = std::make_unique<TopStarsData>();
    star->setid(std::atoi(field("id").c_str()));
    star->setname(field("name"));
    star->setfans(std::atoi(field("fans").c_str()));
    star->setpre_rank(std::atoi(field("pre_rank").c_str()));
    star->setsex(std::atoi(field("sex").c_str()) != 0);
    star->setclouthes(field("clouthes"));
    return star;
}

int TopStarsDB::levelOf(int fans, const int* bounds, int count) {
    // Level 0 up to the first bound, level i up to bound i, the last level without an upper bound.
    if (fans < 0 || count == 0)
        return -1;
    if (fans <= bounds[0] || count == 1)
        return fans <= bounds[0] ? 0 : -1;
    for (int i = 1; i < count - 1; ++i) {
        if (fans > bounds[i - 1] && fans <= bounds[i])
            return i;
    }
    return fans > bounds[count - 2] ? count - 1 : -1;
}

namespace {
// The level rule holding the fans count, or null.
const protodata::FansLevelRuleDataPro* ruleOf(int fans) {
    const auto rules = LoginDB::getInstance()->getlevelRuleDataVec();
    std::vector<int> bounds;
    for (const auto* rule : rules)
        bounds.push_back(rule->fansdata());
    const int level = TopStarsDB::levelOf(fans, bounds.data(), static_cast<int>(bounds.size()));
    return level < 0 ? nullptr : rules[static_cast<size_t>(level)];
}
} // namespace

std::string TopStarsDB::getFansLv(int fans) const {
    const protodata::FansLevelRuleDataPro* rule = ruleOf(fans);
    return rule ? rule->rule() : std::string("F");
}

int TopStarsDB::getFansLvValue(int fans) const {
    const protodata::FansLevelRuleDataPro* rule = ruleOf(fans);
    return rule ? rule->id() : 0;
}
