// An edit box as number entry and the calculator see it: a text and a background.
#pragma once

#include <string>

namespace fa::base {

enum class TEditColor {
  Window,  // the system's window background: the last read succeeded
  Cream,   // RGB(255, 251, 240): the last read failed
};
inline constexpr unsigned char kCreamR = 255, kCreamG = 251, kCreamB = 240;

class IEdit {
 public:
  virtual ~IEdit() = default;
  virtual std::string Text() const = 0;  // UTF-8
  virtual void SetText(const std::string& text) = 0;
  virtual void SetColor(TEditColor color) = 0;
};

// An edit box held in memory (tests and the batch tool).
class TPlainEdit : public IEdit {
 public:
  TPlainEdit() = default;
  explicit TPlainEdit(std::string text) : text_(std::move(text)) {}
  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }
  void SetColor(TEditColor color) override { color_ = color; }
  TEditColor Color() const { return color_; }

 private:
  std::string text_;
  TEditColor color_ = TEditColor::Window;
};

}  // namespace fa::base
