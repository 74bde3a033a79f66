// The common base of the display, sound and network session wrappers.
#pragma once

class CDirectXBase {
 public:
  CDirectXBase() = default;
  CDirectXBase(const CDirectXBase&) = delete;
  CDirectXBase& operator=(const CDirectXBase&) = delete;
  virtual ~CDirectXBase() = default;
};
