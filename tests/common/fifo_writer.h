// The writing end of a named pipe, on a thread of its own, for tests of
// readers that must open such a file only once.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

class TFifoWriter {
 public:
  // Creates the FIFO at path. Once a reader has opened it (waiting at most
  // `wait` for one) writes `content` `times` times (0: until the reader closes
  // its end or the writer is destroyed), in write calls of at most `chunk`
  // bytes, then closes it. A reader that goes early ends the writing: SIGPIPE
  // is ignored in the process from then on.
  TFifoWriter(std::string path, std::string content, std::size_t times = 1,
              std::size_t chunk = 65536, std::chrono::seconds wait = std::chrono::seconds(30))
      : path_(std::move(path)) {
    std::signal(SIGPIPE, SIG_IGN);
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (made_)
      thread_ = std::thread([this, content = std::move(content), times, chunk, wait] {
        Write(content, times, chunk, wait);
      });
  }
  ~TFifoWriter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  TFifoWriter(const TFifoWriter&) = delete;
  TFifoWriter& operator=(const TFifoWriter&) = delete;

  bool Made() const { return made_; }
  // Ends the writing at the next write call (the destructor waits for it).
  void Stop() { stop_ = true; }
  // Bytes written so far.
  std::size_t Written() const { return written_; }

 private:
  void Write(const std::string& content, std::size_t times, std::size_t chunk,
             std::chrono::seconds wait) {
    // Without O_NONBLOCK the open would wait for ever for a reader that never comes.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int fd = -1;
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0 || errno != ENXIO) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    for (std::size_t n = 0; !stop_ && (times == 0 || n < times); ++n) {
      for (std::size_t at = 0; at < content.size() && !stop_;) {
        const ssize_t put = ::write(fd, content.data() + at, std::min(chunk, content.size() - at));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {  // the reader has gone
          ::close(fd);
          return;
        }
        at += static_cast<std::size_t>(put);
        written_ += static_cast<std::size_t>(put);
      }
    }
    ::close(fd);
  }

  std::string path_;
  bool made_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> written_{0};
  std::thread thread_;
};
