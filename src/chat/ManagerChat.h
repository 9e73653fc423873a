#pragma once
// The chat service over the voice/IM library. So far only what the world chat bar needs: stopping the playback
// of a voice message. The login, rooms, messages, voice clips and their listeners come with chat.
//
// Engine thread only.

namespace engine {
struct SingletonAccess;
}

class ManagerChat {
public:
    // The voice tool commands of the library.
    static constexpr int kToolModule = 9;
    static constexpr int kPlayStopCmd = 0x19005;

    static ManagerChat* getInstance();
    ~ManagerChat();
    ManagerChat(const ManagerChat&) = delete;
    ManagerChat& operator=(const ManagerChat&) = delete;

    // Stops the voice message playing now (the library's play-stop command); nothing plays afterwards.
    void stopVoice();

private:
    friend struct engine::SingletonAccess;
    ManagerChat() = default;
};
