// String database lookups as the windows make them: three string files of 5,000 keys
// with six languages each and a post-translation file, language German, UTF-8 texts.
// A dialog of 500 texts localises in about a millisecond when a lookup stays near 2 us.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "MvLanguage/MvLanguage.h"

namespace {

constexpr int kFiles = 3;
constexpr int kKeysPerFile = 5000;
constexpr const char* kCodes[] = {"eng", "ger", "fra", "spa", "ita", "jap"};

std::string StringFileText(int file)
{
    std::string s = "\xEF\xBB\xBF_DBInfo =\n{\n\tLanguage = ger\n}\n";
    char line[160];
    for (int k = 0; k < kKeysPerFile; ++k) {
        // The files overlap by a fifth, so that newer files answer some keys of older ones.
        const int key = file * (kKeysPerFile * 4 / 5) + k;
        s += "Dialog.Text" + std::to_string(key) + " =\n{\n";
        for (const char* code : kCodes) {
            // Every third key has no German text and falls back to English.
            if (code == kCodes[1] && key % 3 == 0)
                continue;
            std::snprintf(line, sizeof line, "\t%s = \"Text %d of the color dialog in %s\"\n", code, key, code);
            s += line;
        }
        s += "}\n";
    }
    return s;
}

std::string PostTranslationText()
{
    std::string s = "_DBInfo =\n{\n\tStringDBType = PostTranslate\n}\n";
    const char* names[] = {"color", "dialog", "Colour", "Gray", "Center", "Meter", "Liter", "analyze"};
    for (const char* name : names)
        s += std::string(name) + " =\n{\n\teng = " + name + "\n\tger = " + name + "-de\n}\n";
    return s;
}

class Database {
public:
    Database()
    {
        mFolder = std::filesystem::temp_directory_path() / ("MvLanguageBench-" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        for (int f = 0; f < kFiles; ++f)
            mDb.LoadFile(Write("Strings" + std::to_string(f) + ".txt", StringFileText(f)).c_str(), true);
        mDb.LoadFile(Write("Post.txt", PostTranslationText()).c_str(), true);
        mDb.ChooseLanguage();
        mDb.SetTextMode(MvTextMode::UTF8);
        // Keys of every file, some of them missing everywhere.
        const int lastKey = (kFiles - 1) * (kKeysPerFile * 4 / 5) + kKeysPerFile;
        for (int i = 0; i < 4096; ++i) {
            const int key = int((uint32_t(i) * 2654435761u) % uint32_t(lastKey + lastKey / 10));
            mKeys.push_back(MvString(("Dialog.Text" + std::to_string(key)).c_str()));
        }
    }
    ~Database() { std::filesystem::remove_all(mFolder); }

    MvLanguage& Db() { return mDb; }
    const std::vector<MvString>& Keys() const { return mKeys; }

private:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = (mFolder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path mFolder;
    MvLanguage mDb;
    std::vector<MvString> mKeys;
};

void GetString(benchmark::State& state)
{
    static Database database;
    MvLanguage& db = database.Db();
    const std::vector<MvString>& keys = database.Keys();
    const MvString fallback("Default text");
    size_t i = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        const MvString text = db.GetString(keys[i], fallback);
        bytes += text.GetLength();
        benchmark::DoNotOptimize(text.c_str());
        i = (i + 1) & (keys.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes/lookup"] = benchmark::Counter(double(bytes) / double(state.iterations()));
}
BENCHMARK(GetString);

void LoadStringFiles(benchmark::State& state)
{
    const std::string text = StringFileText(0);
    const MvString mvText(text.data(), int(text.size()));
    for (auto _ : state) {
        MvLanguage db;
        db.LoadText(mvText, true);
        benchmark::DoNotOptimize(db.GetFileCount());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(LoadStringFiles)->Unit(benchmark::kMillisecond);

}  // namespace
