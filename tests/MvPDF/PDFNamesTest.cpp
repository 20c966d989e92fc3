/*
 * Checks that interning turns equal name texts into one pointer, so that names can be compared by
 * address. Built-in names resolve to global constants whichever context is passed, or none; other
 * names belong to the context given, or to a shared table when it is null. EXPECT_EQ on two names
 * compares pointers, while EXPECT_STREQ compares their texts, and the tests depend on that
 * difference.
 */
#include "MvPDF/PDFNames.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

MvObjectPtr<PDFNameContext> NewContext()
{
    MvObjectPtr<PDFNameContext> context;
    context.Adopt(new PDFNameContext);
    return context;
}

}  // namespace

TEST(PDFNames, BuiltinNameIsItsConstantInEveryContextAndWithout)
{
    auto a = NewContext();
    auto b = NewContext();
    EXPECT_EQ(PDFNameContext::Intern("Length", a.Get()), pdfName_Length);
    EXPECT_EQ(PDFNameContext::Intern("Length", b.Get()), pdfName_Length);
    EXPECT_EQ(PDFNameContext::Intern("Length", nullptr), pdfName_Length);
    EXPECT_STREQ(pdfName_Length, "Length");
    EXPECT_EQ(PDFNameContext::Intern("", a.Get()), pdfName_Empty);
    EXPECT_EQ(PDFNameContext::Intern("<<", a.Get()), pdfName_DictOpen);
    EXPECT_EQ(PDFNameContext::Intern("Identity-H", nullptr), pdfName_IdentityH);
    EXPECT_EQ(PDFNameContext::Intern("Mv_SKIP", a.Get()), pdfName_Mv_SKIP);
    // A count of 0 after several lookups shows that the built-in table is consulted before
    // anything is added to the context.
    EXPECT_EQ(a->GetCount(), 0);  // built-in names never enter a context
}

// The same text in two contexts gives different pointers, so names from different contexts mustn't
// be compared by address. Owns accepts the context's own names and the built-in ones, but not
// those of another context.
TEST(PDFNames, OtherNamesHaveOnePointerPerContextAndOneShared)
{
    auto a = NewContext();
    auto b = NewContext();
    const PDFName inA = PDFNameContext::Intern("Foo", a.Get());
    EXPECT_EQ(PDFNameContext::Intern("Foo", a.Get()), inA);
    const PDFName inB = PDFNameContext::Intern("Foo", b.Get());
    const PDFName shared = PDFNameContext::Intern("Foo", nullptr);
    EXPECT_NE(inA, inB);
    EXPECT_NE(inA, shared);
    EXPECT_NE(inB, shared);
    EXPECT_EQ(PDFNameContext::Intern("Foo", nullptr), shared);
    EXPECT_STREQ(inA, "Foo");
    EXPECT_STREQ(shared, "Foo");
    EXPECT_TRUE(a->Owns(inA));
    EXPECT_FALSE(a->Owns(inB));
    EXPECT_TRUE(a->Owns(pdfName_Type));
}

TEST(PDFNames, TextsAreCaseSensitive)
{
    auto a = NewContext();
    const PDFName lower = PDFNameContext::Intern("length", a.Get());
    EXPECT_NE(lower, pdfName_Length);
    EXPECT_STREQ(lower, "length");
    EXPECT_EQ(PDFNameContext::FindBuiltin("length", 6), nullptr);
    EXPECT_EQ(PDFNameContext::FindBuiltin("Length", 6), pdfName_Length);
}

TEST(PDFNames, NameCodeFollowsThe37HashAndSixGeneratorSteps)
{
    // "abc": hash 97 * 37^2 + 98 * 37 + 99 = 136518; code from the generator steps.
    EXPECT_EQ(MvString("abc").GetHashCode(), 136518u);
    // Fixed numbers pin the code function: a change to the hash or to the generator steps would
    // alter them. The empty text gives the largest 32-bit signed value.
    EXPECT_EQ(PDFNameCode("abc"), 146609082);
    EXPECT_EQ(PDFNameCode(""), 2147483647);
}

// The second pass runs after the table has grown to 20000 entries, so it fails if growth moves or
// replaces stored texts. The final count shows that looking names up again added none.
TEST(PDFNames, ManyNamesStayDistinctAndStable)
{
    auto a = NewContext();
    std::vector<PDFName> names;
    for (int i = 0; i < 20000; ++i)
        names.push_back(PDFNameContext::Intern(MvString::Format("N%d", i), a.Get()));
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(PDFNameContext::Intern(MvString::Format("N%d", i), a.Get()), names[size_t(i)]);
        ASSERT_EQ(std::string(names[size_t(i)]), "N" + std::to_string(i));
    }
    EXPECT_EQ(a->GetCount(), 20000);
}

TEST(PDFNames, CollidingCodesStayFast)
{
    // Texts with equal 37-hashes: swapping (c, d) for (c + 1, d - 37) keeps the hash.
    // Thousands of them would make a code-keyed table quadratic.
    auto a = NewContext();
    // Twelve two-way choices give 4096 different texts, enough for 4000. The bits of i pick the
    // pairs: 5 is binary 101, so its text starts "XbKapbK" and goes on with "ap".
    std::vector<std::string> texts;
    for (int i = 0; i < 4000; ++i) {
        // "ap" and "bK" add the same to the hash: 'a' * 37 + 'p' == 'b' * 37 + 'K'.
        std::string t = "X";
        for (int k = 0; k < 12; ++k)
            t += (i >> k) & 1 ? "bK" : "ap";
        texts.push_back(t);
    }
    const int32_t code = PDFNameCode(texts[0].c_str(), int(texts[0].size()));
    // Confirms the premise first: if the code function changed and the texts no longer collided,
    // the rest would pass without testing collisions.
    int same = 0;
    for (const auto& t : texts)
        same += PDFNameCode(t.c_str(), int(t.size())) == code;
    EXPECT_EQ(same, 4000);
    std::vector<PDFName> names;
    for (const auto& t : texts)
        names.push_back(PDFNameContext::Intern(t.c_str(), int(t.size()), a.Get()));
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(PDFNameContext::Intern(texts[i].c_str(), int(texts[i].size()), a.Get()), names[i]);
}

TEST(PDFNames, ThreadsInterningIntoOneContextAgree)
{
    auto a = NewContext();
    // Sized before the threads start, so each thread appends only to its own inner vector and the
    // context is the only thing they modify together.
    std::vector<std::vector<PDFName>> seen(4);
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
                seen[size_t(t)].push_back(PDFNameContext::Intern(MvString::Format("T%d", i), a.Get()));
        });
    for (auto& th : threads)
        th.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(seen[size_t(t)], seen[0]);
    // Four threads interned the same 2000 texts; a race that inserted one twice would raise the
    // count or make the pointer lists differ.
    EXPECT_EQ(a->GetCount(), 2000);
}
