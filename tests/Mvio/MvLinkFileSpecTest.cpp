// File-dialog wildcards from extension lists, and link files that redirect a file.
#include <gtest/gtest.h>

#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"

namespace {

TEST(MvFileSpecWildcards, ForExtensionLists)
{
    const std::string text = "Textfiles (*.txt;*.text;*.cie;*.ref;*.it8;*.iso;*.ti3;*.bak;*.cej)|"
                             "*.txt;*.text;*.cie;*.ref;*.it8;*.iso;*.ti3;*.bak;*.cej";
    struct Case {
        const char* list;
        std::string filter;
    } cases[] = {
        {"txt icc", text + "|ICC-Profiles (*.icc;*.icm)|*.icc;*.icm"},
        {"icm", "ICC-Profiles (*.icc;*.icm)|*.icc;*.icm"},
        {"*", "(*)|*"},
        {"xyz", "(xyz)|xyz"},
        {"TIF *.*", "TIFF Files (*.tif;*.tiff)|*.tif;*.tiff|All Files (*.*)|*.*"},
        {"jpeg psb",
            "JPEG Files (*.jpg;*.jpeg;*.jpg)|*.jpg;*.jpeg;*.jpg|PSD Files (*.psd;*.psb)|*.psd;*.psb"},
        {"icc icm", "ICC-Profiles (*.icc;*.icm)|*.icc;*.icm|ICC-Profiles (*.icc;*.icm)|*.icc;*.icm"},
        // A known kind without a description: one description, one pattern list.
        {"pdf", "pdf (*.pdf)|*.pdf"},
        {"", ""},
        {"  txt  ", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(std::string(MvFileSpec::WildcardForExtensions(c.list).c_str()), c.filter);
    }
}

TEST(MvLinkFileSpec, RedirectsThroughTheFirstLine)
{
    MvTempDir dir;
    MvFileSpec lib;
    lib.SetPath(dir.File("lib.dll").c_str());
    {
        MvLinkFileSpec plain(lib);
        EXPECT_FALSE(plain.ResolveLink());
        EXPECT_EQ(plain.GetTarget().GetPath(), lib.GetPath());
    }
    MvWriteWholeFile(dir.File("lib.dll.link"), "/opt/other/lib.so\r\nsecond line\n");
    MvLinkFileSpec linked(lib);
    EXPECT_EQ(linked.GetTarget().GetPath(), "/opt/other/lib.so");
    EXPECT_EQ(linked.GetLinkTarget(), "/opt/other/lib.so");

    // A name ending in ".link" is the link file itself.
    MvWriteWholeFile(dir.File("x.link"), "target.txt\n");
    MvFileSpec x;
    x.SetPath(dir.File("x.link").c_str());
    EXPECT_EQ(MvLinkFileSpec(x).GetTarget().GetPath(), "target.txt");

    // A folder in the way of the link file reads as no link, without an error.
    std::filesystem::create_directories(dir.File("odd.so.link"));
    MvFileSpec odd;
    odd.SetPath(dir.File("odd.so").c_str());
    EXPECT_FALSE(MvLinkFileSpec(odd).ResolveLink());
}

} // namespace
