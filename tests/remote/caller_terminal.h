// The caller's terminal at the far end of a door socket: everything the program sends is read
// as it comes, and a test waits for a text to appear after what it found before.
#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "test_support/remote_peer.h"

namespace tk::test {

class CallerScreen {
  public:
    explicit CallerScreen(const SocketPeer& peer)
        : peer_(peer), reader_([this] {
              while (!stop_) {
                  std::string got = peer_.received(10);
                  std::lock_guard<std::mutex> lock(mutex_);
                  seen_ += got;
              }
          }) {}
    ~CallerScreen() {
        stop_ = true;
        reader_.join();
    }
    CallerScreen(const CallerScreen&) = delete;
    CallerScreen& operator=(const CallerScreen&) = delete;

    // Waits up to ten seconds until `text` has been sent after what the last call found.
    bool shows(const std::string& text) {
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const std::size_t at = seen_.find(text, mark_);
                if (at != std::string::npos) {
                    mark_ = at + text.size();
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Everything sent after the point the last successful `shows` reached.
    std::string since_mark() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_.substr(mark_);
    }
    std::string seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

  private:
    const SocketPeer& peer_;
    std::mutex mutex_;
    std::string seen_;
    std::size_t mark_ = 0;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace tk::test
