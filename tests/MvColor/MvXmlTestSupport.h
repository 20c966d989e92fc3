/*
 * Lets tests pass generated XML to the external xmllint tool through a temporary file; if the tool
 * cannot be run, the text counts as rejected.
 */
#pragma once

#include <cstdlib>
#include <string>

#include "MvCore/MvString.h"
#include "MvTestSupport.h"

// True when xmllint finds the text well-formed and namespace-well-formed.
inline bool MvXmlLintAccepts(const MvString& text)
{
    MvTempDir dir;
    const std::string path = dir.File("doc.xml");
    MvWriteWholeFile(path, std::string(text.c_str(), size_t(text.GetLength())));
    const std::string command = "xmllint --noout '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}
