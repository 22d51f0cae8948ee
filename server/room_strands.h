// The room strands and the matchmaker: every room lives on the strand its
// name hashes to, with no lock in the room logic; random joins ask the
// matchmaker, on its own strand, which room to try. Sessions post to both
// and never wait for either, nor does the accept loop.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "directory_listing.h"
#include "io_pool.h"
#include "metrics.h"
#include "random_join_index.h"
#include "room_service.h"

namespace parvanta::server {

class RoomStrands;

// Offers rooms to random joins. Its index is touched on the control
// context only.
class Matchmaker final : public RoomListing {
public:
    Matchmaker(IoPool& pool, RoomStrands& strands) : strand_(pool.control().get_executor()), strands_(strands) {}

    void joinRandom(Caller caller, JoinRequest request, Ticket ticket);

    void list(const RandomJoinCandidate& room) override;
    void unlist(const std::string& room) override;
    void retryRandom(Caller caller, JoinRequest request, Ticket ticket) override;
    void held(const std::string& room) override;
    void released(const std::string& room) override;

    // With several processes: rooms are told to the shared directory too,
    // and a random join that finds no room here is offered the oldest
    // fitting one of another process. Set before the threads run.
    void shareWith(DirectoryListing* shared) { shared_ = shared; }

private:
    static void noRandomMatch(const Caller& caller, Ticket ticket);
    void joinElsewhere(Caller caller, JoinRequest request, Ticket ticket);

    Executor strand_;
    RoomStrands& strands_;
    RandomJoinIndex index_;  // on strand_ only
    DirectoryListing* shared_ = nullptr;
};

class RoomStrands {
public:
    // Strand i runs on worker i (modulo the workers).
    RoomStrands(IoPool& pool, int count, const RoomServiceLimits& limits, RoomQuota& quota, Metrics& metrics);

    int count() const { return static_cast<int>(strands_.size()); }
    int strandOf(const std::string& room) const { return roomStrandOf(room, count()); }
    Matchmaker& matchmaker() { return matchmaker_; }
    // The worker thread strand `index` runs on.
    asio::io_context& workerOf(int index) { return strands_.at(static_cast<std::size_t>(index))->worker; }

    // Runs `work(rooms)` on strand `index`, after what was posted there before.
    template <class Work>
    void post(int index, Work&& work) {
        RoomStrand& s = *strands_.at(static_cast<std::size_t>(index));
        asio::post(s.strand, [&s, work = std::forward<Work>(work)]() mutable { work(s.rooms); });
    }

    // Runs `work(rooms)` at once when the calling thread is strand `index`'s
    // worker and outside that strand's work, else posts it: a connection on
    // its room's worker saves a handler per frame. The caller's earlier
    // requests to the strand must have been run or answered already (a
    // session holds its frames until its join is answered).
    template <class Work>
    void run(int index, Work&& work) {
        RoomStrand& s = *strands_.at(static_cast<std::size_t>(index));
        if (s.inlineWork || !s.strand.running_in_this_thread()) return post(index, std::forward<Work>(work));
        s.inlineWork = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{s.inlineWork};
        work(s.rooms);
    }

    // Expires seats and rooms on every strand, every `period`, and keeps each
    // strand's heartbeat for lag().
    void startSweeps(std::chrono::milliseconds period);
    void stopSweeps();
    // How far the most behind strand is behind its sweep: a strand stuck in
    // one room's work stops beating, and this grows.
    std::chrono::milliseconds lag() const;
    std::vector<std::chrono::milliseconds> lags() const;

private:
    struct RoomStrand {
        RoomStrand(asio::io_context& worker, RoomStrandId id, const RoomServiceLimits& limits, RoomQuota& quota,
                   RoomListing& listing)
            : worker(worker), strand(worker.get_executor()), rooms(id, limits, quota, listing), sweeper(strand) {}
        asio::io_context& worker;
        // Several strands may share a worker: each still runs one handler at
        // a time, as its worker does.
        Executor strand;
        RoomService rooms;
        asio::steady_timer sweeper;
        std::atomic<std::int64_t> lastBeat{0};  // steady clock, ns
        bool inlineWork = false;                // on the strand's worker only
        RoomServiceStats shown;                 // what the gauges hold for this strand
    };

    void sweep(RoomStrand& s);

    Metrics& metrics_;
    Matchmaker matchmaker_;
    std::vector<std::unique_ptr<RoomStrand>> strands_;
    std::chrono::milliseconds period_{100};
    std::atomic<bool> sweeping_{false};
};

}  // namespace parvanta::server
