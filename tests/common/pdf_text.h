// A report's text as pdftotext (poppler-utils) reads it back, and a line's
// words to look for in it.
#pragma once

#include <cstdio>
#include <string>

// The standard output of a shell command.
inline std::string CommandOutput(const std::string& cmd) {
  std::string out;
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[65536];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
  pclose(p);
  return out;
}

// The text of a PDF file, its lines laid out as on the page. The name is
// quoted for the shell.
inline std::string PdfText(const std::string& path) {
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return CommandOutput("pdftotext -layout -enc UTF-8 " + quoted + "' -");
}

// Runs of blanks and line breaks as one blank: pdftotext keeps the words of
// a line, not the width of the gaps between them, and a long line may wrap.
inline std::string Words(const std::string& s) {
  std::string out;
  for (const char c : s) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
