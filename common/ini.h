#pragma once
#include <QString>

namespace calvex {

// Capacities as the profile read takes them: a value is cut to capacity - 1
// characters. The station reserves 255; the editor's reads return up to 1024.
inline constexpr int StationCapacity = 255;
inline constexpr int EditorCapacity = 1025;

// The profile read every part of the suite relies on: the value of key in
// section of file, or defaultValue when the file, the section or the key is
// missing. Section and key names compare without case; the first section of a
// name and the first line of a key win; the value is the text after the first
// "=", blanks trimmed, one pair of matching quotes removed, then cut to
// capacity - 1 characters. Files are code page 1250, or UTF-8 with a BOM.
// Every read sees the file as it is on disk now.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int capacity,
                                const QString& file);

// Blanks trimmed, trailing NULs dropped, blanks trimmed again.
QString RemoveNulls(const QString& str);

// Default "", capacity 255 unless given, result through RemoveNulls.
QString GetIniSetting(const QString& section, const QString& value, const QString& inifName,
                      int capacity = StationCapacity);

// Drops every parsed file the reader keeps; tests and benchmarks use it to
// measure or check a cold read.
void ClearIniCache();

}  // namespace calvex
