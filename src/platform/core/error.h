// The error that loaders throw: it names the file and the reason.
#pragma once
#include <stdexcept>
#include <string>

namespace platform {

class LoadError : public std::runtime_error {
 public:
  LoadError(std::string file, std::string reason)
      : std::runtime_error(file + ": " + reason), file_(std::move(file)), reason_(std::move(reason)) {}
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::string reason_;
};

// A text that should have been a number ("'abc' is not a valid floating point value").
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace platform
