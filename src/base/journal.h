// The operations journal as the reports see it: a list of whole lines that can
// be appended to or emptied.
#pragma once

#include <string>
#include <vector>

class IJournal {
 public:
  virtual ~IJournal() = default;
  virtual void Clear() = 0;
  virtual void Add(std::string line) = 0;
};

// A journal held in memory.
class TJournal : public IJournal {
 public:
  void Clear() override { Lines.clear(); }
  void Add(std::string line) override { Lines.push_back(std::move(line)); }
  std::vector<std::string> Lines;
};
