#pragma once
// The feed post shown in the feed pop-up: its id, the writer's name and "@" handle, the fans it brings, its
// content code (not yet expanded), its feed type and the writer's logo file.

#include <string>
#include <utility>

class NoticeData {
public:
    virtual ~NoticeData() = default;

    virtual int getMID() const { return MID; }
    virtual void setMID(int value) { MID = value; }
    virtual std::string getMName() const { return MName; }
    virtual void setMName(std::string value) { MName = std::move(value); }
    virtual int getMFansNum() const { return MFansNum; }
    virtual void setMFansNum(int value) { MFansNum = value; }
    virtual std::string getMWeiboName() const { return MWeiboName; }
    virtual void setMWeiboName(std::string value) { MWeiboName = std::move(value); }
    virtual std::string getMDiscription() const { return MDiscription; }
    virtual void setMDiscription(std::string value) { MDiscription = std::move(value); }
    virtual int getMFeedType() const { return MFeedType; }
    virtual void setMFeedType(int value) { MFeedType = value; }
    virtual std::string getMPicName() const { return MPicName; }
    virtual void setMPicName(std::string value) { MPicName = std::move(value); }

private:
    int MID = 0;
    std::string MName;
    int MFansNum = 0;
    std::string MWeiboName;
    std::string MDiscription;
    int MFeedType = 0;
    std::string MPicName;
};
