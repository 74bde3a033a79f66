// The root base class: a name and the two virtual operations every object answers.
#pragma once
#include <string>

class CKVEvent;
class CParseContext;

class CNamedObject {
 public:
  CNamedObject() = default;
  // Keeps a copy of the name; null keeps an empty name.
  explicit CNamedObject(const char* name) { SetName(name); }
  CNamedObject(const CNamedObject&) = default;
  CNamedObject& operator=(const CNamedObject&) = default;
  virtual ~CNamedObject();

  // 0: not handled.
  virtual int HandleEvent(CKVEvent* event);
  // -2: this object is not read from a data file.
  virtual int Read(CParseContext& context);

  // Never null; "" when the object has no name.
  const char* GetName() const { return name_.c_str(); }
  // Replaces the name with a copy of the text (null gives an empty name).
  void SetName(const char* text) { name_.assign(text != nullptr ? text : ""); }

 private:
  std::string name_;
};
