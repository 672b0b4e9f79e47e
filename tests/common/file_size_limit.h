// A file size limit (RLIMIT_FSIZE) for the lifetime of the object, with
// SIGXFSZ ignored, so that writing past it fails part way as on a full disk.
#pragma once

#include <signal.h>
#include <sys/resource.h>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &prevAction_);
    getrlimit(RLIMIT_FSIZE, &prev_);
    rlimit small = prev_;
    small.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &prev_);
    sigaction(SIGXFSZ, &prevAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // Whether the limit took effect.
  bool Set() const { return set_; }

 private:
  rlimit prev_{};
  struct sigaction prevAction_ {};
  bool set_ = false;
};
