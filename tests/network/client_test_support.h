// What the native client's tests share: a log of every callback, and a
// client on an in-memory pipe that replays what a server sends (a test of our
// own frame handling and state keeping, not a stand-in for the server).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/network_realtime_client.h"
#include "platform/device.h"

namespace parvanta::testing {


// Every callback as one line, in order.
class CallbackLog : public RealtimeCallbacks {
public:
    void onConnectedToMaster() override { add("master"); }
    void onJoinedLobby() override { add("lobby"); }
    void onDisconnected(DisconnectCause cause) override { add("disconnected:" + causeName(cause)); }
    void onCreatedRoom() override { add("created"); }
    void onCreateRoomFailed(short code, const std::string&) override { add("createFailed:" + std::to_string(code)); }
    void onJoinedRoom() override { add("joined"); }
    void onJoinRoomFailed(short code, const std::string&) override { add("joinFailed:" + std::to_string(code)); }
    void onJoinRandomFailed(short code, const std::string&) override { add("randomFailed:" + std::to_string(code)); }
    void onLeftRoom() override { add("leftRoom"); }
    void onPlayerEnteredRoom(const RealtimePlayer& p) override { add("entered:" + std::to_string(p.actorNumber)); }
    void onPlayerLeftRoom(const RealtimePlayer& p) override {
        add(std::string(p.isInactive ? "inactive:" : "gone:") + std::to_string(p.actorNumber));
    }
    void onMasterClientSwitched(const RealtimePlayer& p) override { add("newMaster:" + std::to_string(p.actorNumber)); }
    void onRoomPropertiesUpdate(const PropertyTable&) override { add("roomProps"); }
    void onEvent(const RealtimeEvent& e) override {
        events.push_back(e);
        add("event:" + std::to_string(e.code));
    }

    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::string joined() const {
        std::string all;
        for (const std::string& line : lines) all += (all.empty() ? "" : " ") + line;
        return all;
    }
    void clear() {
        lines.clear();
        events.clear();
    }

    std::vector<std::string> lines;
    std::vector<RealtimeEvent> events;

private:
    static std::string causeName(DisconnectCause cause) {
        switch (cause) {
            case DisconnectCause::None: return "None";
            case DisconnectCause::ClientDisconnect: return "ClientDisconnect";
            case DisconnectCause::ServerDisconnect: return "ServerDisconnect";
            case DisconnectCause::Timeout: return "Timeout";
            case DisconnectCause::ConnectFailed: return "ConnectFailed";
            case DisconnectCause::Kicked: return "Kicked";
        }
        return "?";
    }
    void add(std::string line) { lines.push_back(std::move(line)); }
};

// ---------------------------------------------------------------- frames

// A pipe whose far end is the test: it hands the client what a server would
// have sent and keeps what the client wrote.
class ReplayTransport : public RealtimeTransport {
public:
    void open(const std::string& url) override {
        ++opens;
        urls.push_back(url);
    }
    void send(const std::string& frame) override { sent.push_back(frame); }
    void close() override { ++closes; }
    std::vector<TransportEvent> poll() override { return std::exchange(incoming, {}); }

    void opened() { incoming.push_back({TransportEvent::Kind::Opened, {}}); }
    void closed(const std::string& why) { incoming.push_back({TransportEvent::Kind::Closed, why}); }
    void frame(const std::string& text) { incoming.push_back({TransportEvent::Kind::Message, text}); }
    void says(const wire::ServerMessage& message) { frame(wire::encode(message)); }

    // What the client sent, decoded; the last one of kind T.
    template <class T>
    std::optional<T> lastSent() const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (auto m = wire::decodeClient(*it))
                if (T* hit = std::get_if<T>(&*m)) return *hit;
        return std::nullopt;
    }
    template <class T>
    int countSent() const {
        int n = 0;
        for (const std::string& f : sent)
            if (auto m = wire::decodeClient(f)) n += std::holds_alternative<T>(*m) ? 1 : 0;
        return n;
    }

    int opens = 0;
    int closes = 0;
    std::vector<std::string> urls;  // every open()'s address, in order
    std::vector<std::string> sent;
    std::vector<TransportEvent> incoming;
};

inline DeviceOptions deviceNamed(const std::string& name) {
    DeviceOptions options;
    options.name = name;
    options.seed = 1;  // every run draws the same
    return options;
}

inline RealtimePlayer member(int actor, const std::string& nick) {
    RealtimePlayer p;
    p.actorNumber = actor;
    p.nickName = nick;
    p.userId = "user-" + nick;
    return p;
}

// A client on a replay pipe, serviced inside its own device (the log goes there).
class FrameTest : public ::testing::Test {
protected:
    FrameTest() : scope(device) {
        client.addCallbackTarget(&log);
        client.setAuthUserId("user-me");
        client.setNickName("Me");
    }

    void service() { client.service(); }

    // Connected and at the master server, nothing recorded yet.
    void atMaster() {
        ASSERT_TRUE(client.connectUsingSettings());
        pipe->opened();
        pipe->says(wire::Welcome{});
        service();
        ASSERT_TRUE(client.isConnectedAndReady());
        log.clear();
    }

    // In room "R" as actor 2, after actor 1 who is master.
    void inRoom() {
        if (!client.isConnectedAndReady()) atMaster();
        ASSERT_TRUE(client.joinRoom("R"));
        wire::Joined joined;
        joined.room.name = "R";
        joined.room.maxPlayers = 4;
        joined.room.masterActor = 1;
        joined.room.players = {member(1, "First"), member(2, "Me")};
        joined.actorNumber = 2;
        joined.seatToken = "token-R-2";
        pipe->says(joined);
        service();
        ASSERT_TRUE(client.inRoom());
        log.clear();
    }

    Device device{deviceNamed("frames")};
    Device::Scope scope;
    std::shared_ptr<ReplayTransport> pipe = std::make_shared<ReplayTransport>();
    NetworkRealtimeClient client{pipe, "ws://test/"};
    CallbackLog log;
};

}  // namespace parvanta::testing
