// Field lines: a record is one text line of fields, each closed by its
// separator ("|" in files, ">" in commands, ";" inside a vector field).
#pragma once
#include <glm/vec4.hpp>
#include <string>
#include <string_view>

// Field n (from 1) of the line, trimmed of codes below 33; empty when the line
// has fewer than n closed fields or n < 1.
std::string GetFieldBy(std::string_view line, int n, char separator);
std::string GetField(std::string_view line, int n);
// Field n (separator "|") as a number; "." and "," both work as the decimal
// separator. Throws platform::ConvertError when the field is not a number,
// missing fields included.
float GetFieldFloat(std::string_view line, int n);
// Field n (given separator) read as «x;y;z;w;». Throws platform::ConvertError
// when a part is missing or not a number.
glm::vec4 GetFieldVector(std::string_view line, int n, char separator);

// Converts a whole text to a number or throws ConvertError with
// "'<text>' is not a valid floating point value".
float TextToFloat(std::string_view text);

// The last digit of the text that is not followed by "d"/"D" (the last
// character is never examined): "Levels\1\" -> "1"; empty when there is none.
std::string LevelDigit(std::string_view text);
// The text up to and including the second-to-last separator:
// "C:\Game\Levels\1\" -> "C:\Game\Levels\". With fewer than two separators:
// the text up to and including the only one, or empty when there is none.
std::string ParentFolder(std::string_view text, char separator);
