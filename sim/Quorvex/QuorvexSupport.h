#pragma once

// The support file that both programs' "Save Support Data" (34) asks for.
#include <deque>
#include <string>

// Writes the support file at path: the versions, the program's settings (the text of its
// settings file) and the messages of the session, oldest first. False with the reason in
// error when the file cannot be written; a file of that name is then left as it was.
bool QvWriteSupportData(const std::string& path, const std::string& program, const std::string& settings,
    const std::deque<std::string>& messages, std::string& error);
