// INI files as the Windows profile functions keep them (GBK text, CR LF,
// see ini_text.h), named by a GBK Windows path.
//
// Every call reads the file again and every change goes to disk at once
// through a temporary file and a rename, so a crash never leaves half a
// settings file and other programs see each change as soon as it is made.
// A missing file, section or key reads as the default, and so does a file
// that is no plain file or is larger than the bound it is given
// (files.h); a change that cannot be written (missing folder, unreadable
// file, a name the file cannot hold) returns false and leaves the file as
// it was.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/files.h"

class IniText;

class TIniFile {
 public:
  // `maxBytes`: the most the file holds; a larger one is not read.
  explicit TIniFile(std::string fileName, uint64_t maxBytes = kMaxTextFileBytes)
      : fileName_(std::move(fileName)), maxBytes_(maxBytes) {}
  const std::string& FileName() const { return fileName_; }

  std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
  // Decimal (with a sign) or hexadecimal "$1F" / "0x1F" up to 32 bits; the
  // default for anything else.
  int ReadInteger(std::string_view section, std::string_view ident, int def) const;
  // An integer other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view ident, bool def) const;

  bool WriteString(std::string_view section, std::string_view ident, std::string_view value);
  // In decimal.
  bool WriteInteger(std::string_view section, std::string_view ident, int value);
  // As 1 or 0.
  bool WriteBool(std::string_view section, std::string_view ident, bool value);
  // True when the key or section is gone afterwards (also when it never was).
  bool DeleteKey(std::string_view section, std::string_view ident);
  bool EraseSection(std::string_view section);
  // Changes that belong together, made to the file's text (ini_text.h) and
  // written in one rewrite: the file shows all of them or none. An edit
  // that returns false (a name the file cannot hold) writes nothing.
  bool Update(const std::function<bool(IniText&)>& edit);

  // Names in file order, each once, spelt as in the file.
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // its keys
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view ident) const;

 private:
  std::string fileName_;
  uint64_t maxBytes_;
};
