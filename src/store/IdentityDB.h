#pragma once
// The fixed option lists of the profile: birth years (2015 down to 1970, made here), and the horoscopes,
// countries, provinces and cities of "data/identity.db3", each in ascending id order. Built once on first
// use and only read afterwards.
//
//   Lists     getAllYearDatas, getAllHoroscopeDatas, getAllCountryDatas, getAllProvinceDatas, getAllCityDatas
//   Children  getProvinceDatasByCountryID, getCityDatasByProvinceID
//   By id     getYearDataByID, getHoroscopeDataByID, getCountryDataByID, getProvinceDataByID, getCityDataByID
//
// A missing database or a failed query leaves that list empty (logged); a lookup that finds nothing returns
// the option with id 0 and an empty name. Engine thread only.

#include <string>
#include <vector>

#include "src/store/IdentityData.h"

namespace engine {
struct SingletonAccess;
}

class IdentityDB {
public:
    using List = std::vector<IdentityData>;

    static IdentityDB* getInstance();

    // Copies of the whole lists, in stored order.
    List getAllYearDatas() const { return _years; }
    List getAllHoroscopeDatas() const { return _horoscopes; }
    List getAllCountryDatas() const { return _countries; }
    List getAllProvinceDatas() const { return _provinces; }
    List getAllCityDatas() const { return _cities; }

    // The entries whose parent is that id, in stored order.
    List getProvinceDatasByCountryID(int countryId) const;
    List getCityDatasByProvinceID(int provinceId) const;

    // The first entry of that id, or the id-0 option.
    IdentityData getYearDataByID(int id) const;
    IdentityData getHoroscopeDataByID(int id) const;
    IdentityData getCountryDataByID(int id) const;
    IdentityData getProvinceDataByID(int id) const;
    IdentityData getCityDataByID(int id) const;

    static constexpr const char* kDatabaseFile = "data/identity.db3";
    static constexpr int kFirstYear = 2015;
    static constexpr int kLastYear = 1970;

private:
    friend struct engine::SingletonAccess;
    IdentityDB();
    // Years, then the four tables.
    void initData();
    // Appends one option per row of "select * from <table> order by id"; the third column is the parent id
    // when `withParent`.
    void readTable(const std::string& path, const char* table, bool withParent, List& into);

    List _years;
    List _horoscopes;
    List _countries;
    List _provinces;
    List _cities;
};
