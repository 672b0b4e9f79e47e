// Runs the built fourier-batch binary and collects its exit status, standard
// output and standard error.
#pragma once

#include <gtest/gtest.h>

#include "common/scratch_dir.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct TToolResult {
  int rc = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs fourier-batch with args under the C locale (the separator '.' unless
// --separator says otherwise). envPrefix, when given, is an env(1) command
// line put before it, e.g. "env -u DISPLAY ".
inline TToolResult RunTool(const std::vector<std::string>& args,
                           const std::string& envPrefix = "") {
  ScratchDir tmp;
  const std::string errFile = tmp / "stderr";
  std::string cmd = envPrefix + "LC_ALL=C " + ShellQuote(FOURIER_BATCH_PATH);
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  cmd += " 2>" + ShellQuote(errFile);
  TToolResult r;
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "popen failed";
    return r;
  }
  char buf[65536];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, got);
  const int status = pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadBytes(errFile);
  return r;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}
