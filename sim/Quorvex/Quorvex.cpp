// The stand-in application library: entry points, the two faces, the stores, the message
// log and the script of the default mode.
#include "Quorvex.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>
#include <vector>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvFileSpec.h"
#include "QuorvexCore.h"
#include "QuorvexSupport.h"
#include "QuorvexTest.h"

namespace {

thread_local int tDepth = 0;

struct DepthScope {
    DepthScope() { ++tDepth; }
    ~DepthScope() { --tDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

// Comm ids start well above the collector ids of the front ends (1000 to 100999).
constexpr uint64_t kFirstId = 1000000;
constexpr uint64_t kIdLimit = 0x7FFFFFFF;

bool PlainInLog(unsigned char c)
{
    return c >= 0x20 && c != 0x7F && c != '\\' && c != '"';
}

std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // A run of plain characters is copied whole: the chart data texts are long.
        size_t end = i;
        while (end < text.size() && PlainInLog(static_cast<unsigned char>(text[end])))
            ++end;
        out.append(text, i, end - i);
        if (end == text.size())
            break;
        i = end;
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

// The text behind the opening quote up to the closing one, escapes undone; false when
// unterminated or with a broken escape.
bool Unescape(const std::string& in, size_t pos, std::string& out)
{
    out.clear();
    while (pos < in.size()) {
        char c = in[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= in.size())
            return false;
        c = in[pos++];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'x': {
            if (pos + 2 > in.size())
                return false;
            unsigned value = 0;
            const auto [end, ec] = std::from_chars(in.data() + pos, in.data() + pos + 2, value, 16);
            if (ec != std::errc() || end != in.data() + pos + 2)
                return false;
            out += static_cast<char>(value);
            pos += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

const char* StoreSection(int32_t store)
{
    switch (store) {
    case QvId::PrefsValue:
        return "Prefs";
    case QvId::AppDataValue:
        return "AppData";
    case QvId::GlobalDataValue:
        return "GlobalData";
    case QvId::GUISettings:
        return "WindowState";
    default:
        return nullptr;
    }
}

// The settings of one program: the four stores in one key/value text, sections by store.
class Stores {
public:
    // In memory only (test face) when file is empty.
    void Open(const std::string& file, QvContext& log)
    {
        mFile = file;
        mDb.RemoveAll();
        bool loaded = false;
        std::error_code ec;
        if (!mFile.empty() && std::filesystem::exists(mFile, ec)) {
            try {
                MvFileSpec fileSpec;
                fileSpec.SetPath(MvString(mFile.c_str()));
                mDb.Load(fileSpec);
                loaded = true;
            } catch (const MvError& e) {
                // Kept aside for a look, never overwritten by the defaults.
                const std::string aside = mFile + ".bad";
                std::filesystem::rename(mFile, aside, ec);
                log.Log(std::string("# settings ") + mFile + " do not parse ("
                    + (e.GetMessage() ? e.GetMessage() : "") + "), kept as " + aside);
                mDb.RemoveAll();
            }
        }
        if (!loaded && !mFile.empty()) {
            // The update check would ask the network at every start otherwise.
            mDb.SetString("Prefs/UpdateCheck/UpdateIntervalEnabled", "0");
            Save(log);
        }
    }

    bool Get(int32_t store, const std::string& key, std::string& value) const
    {
        const MvString path = Path(store, key);
        if (!mDb.Exists(path))
            return false;
        value = mDb.GetString(path, MvString()).c_str();
        return true;
    }

    void Set(int32_t store, const std::string& key, const std::string& value, QvContext& log)
    {
        mDb.SetString(Path(store, key), MvString(value.c_str(), static_cast<int>(value.size())));
        Save(log);
    }

    void Clear() { mDb.RemoveAll(); }
    // Every store in the settings file's form.
    std::string Text() const { return mDb.ToString().c_str(); }

private:
    static MvString Path(int32_t store, const std::string& key)
    {
        return MvString(StoreSection(store)) + "/" + MvString(key.c_str(), static_cast<int>(key.size()));
    }

    // A temporary file renamed over the old one: a crash never leaves half a file.
    void Save(QvContext& log)
    {
        if (mFile.empty())
            return;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(mFile).parent_path(), ec);
        const std::string temp = mFile + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            const MvString text = mDb.ToString();
            out.write(text.c_str(), text.GetLength());
            if (!out) {
                log.Log("# settings cannot be written to " + temp);
                return;
            }
        }
        std::filesystem::rename(temp, mFile, ec);
        if (ec)
            log.Log("# settings cannot be renamed to " + mFile + ": " + ec.message());
    }

    std::string mFile;
    MvDataBase mDb;
};

struct QvTestReplyCopy {
    int32_t id = 0;
    uint32_t flags = 0;
    QvMessage fields;
};

struct Responder {
    int32_t id = 0;
    uint32_t fields = 0;
    QvMessage match;
    std::vector<QvTestReplyCopy> replies;
};

// A message waiting for its text from the front end's string files, or a step of the
// library's own that waits for the text.
struct PendingText {
    QvMessage message;
    std::vector<std::string> args;
    std::function<void(const std::string&)> use;
};

// The text with "%1" to "%9" replaced by args in one pass (an argument holding "%2" stays
// as it is); a number without an argument is left in place.
std::string FillArgs(const std::string& text, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t n = size_t(text[i + 1] - '1');
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

struct RecordedMessage {
    int32_t direction = 0;
    int32_t depth = 0;
    QvMessage message;
};

class Core : public QvContext {
public:
    std::mutex mMutex;
    QuorvexCallFn mUi = nullptr;
    QuorvexCallFn mAppComm = nullptr;
    bool mSelectTestFace = false;
    // From SelectFace(1) to the next AppInit, responders and seeds wait for that AppInit.
    bool mArmed = false;
    std::vector<Responder> mPendingResponders;
    std::vector<std::tuple<int32_t, std::string, std::string>> mPendingSeeds;
    bool mTestFace = false;
    bool mInitialised = false;
    std::string mName;
    Stores mStores;
    std::unique_ptr<QvProgram> mProgram;
    std::deque<std::string> mScript;
    std::vector<QvMessage> mDeferred;
    std::map<uint64_t, Continuation> mPending;
    std::map<uint64_t, PendingText> mTexts; // by the number of their 1014
    uint64_t mAwaitedText = 0; // the 1014 being delivered, 0 outside a delivery
    std::vector<RecordedMessage> mRecord;
    std::vector<Responder> mResponders;
    uint64_t mNextId = kFirstId;
    std::FILE* mLog = nullptr;
    std::string mLogPath;
    // The latest messages both ways, in the log's form, for the support file.
    static constexpr size_t kRecentMessages = 500;
    static constexpr size_t kRecentTextLength = 240;
    std::deque<std::string> mRecent;
    std::vector<QvMessage>* mOut = nullptr; // replies of the call being handled

    // QvContext, called with the mutex held.
    uint64_t NewId() override
    {
        if (mNextId >= kIdLimit)
            mNextId = kFirstId;
        return mNextId++;
    }
    void Send(QvMessage message) override
    {
        if (mOut)
            mOut->push_back(std::move(message));
    }
    void Defer(QvMessage message) override { mDeferred.push_back(std::move(message)); }
    void Ask(QvMessage request, Continuation then) override
    {
        const uint64_t requester = NewId();
        request.param = requester;
        mPending[requester] = std::move(then);
        Send(std::move(request));
    }
    // The lookup goes out as 1014 with the key, its number as Param; the front end answers
    // inside that delivery (Deliver), else the English text is sent.
    void SendText(QvMessage message, std::vector<std::string> args) override
    {
        const uint64_t number = NewId();
        const std::string key = message.text;
        mTexts[number] = {std::move(message), std::move(args), {}};
        Send({QvId::Translate, 0, number, 0, key});
    }
    // The same lookup for a step of the library's own, which gets the text.
    void LookUpText(const std::string& key, std::function<void(const std::string&)> use)
    {
        const uint64_t number = NewId();
        mTexts[number] = {QvMessage{QvId::Translate, 0, 0, 0, key}, {}, std::move(use)};
        Send({QvId::Translate, 0, number, 0, key});
    }
    // The waiting message sent, its text the given one (the English key when looked up in
    // vain), or the waiting step run with it.
    void TakeText(uint64_t number, const std::string* text)
    {
        auto it = mTexts.find(number);
        if (it == mTexts.end())
            return;
        PendingText pending = std::move(it->second);
        mTexts.erase(it);
        const std::string found = FillArgs(text ? *text : pending.message.text, pending.args);
        if (pending.use) {
            pending.use(found);
            return;
        }
        pending.message.text = found;
        Send(std::move(pending.message));
    }
    void Log(const std::string& line) override
    {
        if (mLog)
            std::fprintf(mLog, "%s\n", line.c_str());
    }
    void SetStore(int32_t store, const std::string& key, const std::string& value) override
    {
        mStores.Set(store, key, value, *this);
    }
    bool GetStore(int32_t store, const std::string& key, std::string& value) override
    {
        return mStores.Get(store, key, value);
    }

    // The log named by QUORVEX_LOG at this AppInit; a log of an earlier one is closed.
    void OpenLog()
    {
        const char* path = std::getenv("QUORVEX_LOG");
        const std::string wanted = path ? path : "";
        if (mLog && wanted == mLogPath)
            return;
        if (mLog)
            std::fclose(mLog);
        mLog = nullptr;
        mLogPath = wanted;
        if (!wanted.empty()) {
            mLog = std::fopen(wanted.c_str(), "w");
            if (mLog)
                std::setvbuf(mLog, nullptr, _IOLBF, 0); // a runner reads it while we run
        }
    }

    void Record(int32_t direction, const QvMessage& m)
    {
        char head[128];
        std::snprintf(head, sizeof head, "%c %d %d %lld %lld %lld ", direction == kQuorvexToApp ? 'A' : 'U',
            tDepth, m.id, static_cast<long long>(m.target), static_cast<long long>(m.param),
            static_cast<long long>(m.param2));
        if (mLog)
            std::fprintf(mLog, "%s\"%s\"\n", head, Escape(m.text).c_str());
        // Patch data runs to megabytes: the support file keeps the start of each text. The
        // front end's idle ticks (four a second) stay out, or two idle minutes would push
        // every message of the session out of it.
        const bool cut = m.text.size() > kRecentTextLength;
        if (direction != kQuorvexToApp || m.id != QvId::Idle)
            mRecent.push_back(
                head + ("\"" + Escape(m.text.substr(0, kRecentTextLength)) + (cut ? "\" ..." : "\"")));
        while (mRecent.size() > kRecentMessages)
            mRecent.pop_front();
        if (mTestFace)
            mRecord.push_back({direction, tDepth, m});
    }

    // 34 {Text = the path the user chose}, from either program: the support file written
    // there, naming the program as its banner does (its name and version from the front
    // end's string files); a failure is the error box.
    bool SaveSupportData(const QvMessage& m)
    {
        if (m.id != QvId::SaveSupportData)
            return false;
        const std::string path = m.text;
        LookUpText("AppName", [this, path](const std::string& name) {
            LookUpText("AppVersion", [this, path, name](const std::string& version) {
                std::string program = name + " " + version;
                if (name != mName)
                    program += " (" + mName + ")";
                std::string error;
                if (!QvWriteSupportData(path, program, mStores.Text(), mRecent, error))
                    Send({QvId::ShowError, 0, 0, 0, "The support data were not saved: " + error});
            });
        });
        return true;
    }

    void Dispatch(const QvMessage& m)
    {
        if (!mInitialised)
            return;
        if (mTestFace) {
            if (!Respond(m))
                HandleStore(m);
            return;
        }
        if (m.id == QvId::Idle) {
            IdleTick();
            return;
        }
        if (m.id == QvId::Reply) {
            auto it = mPending.find(m.target);
            if (it != mPending.end()) {
                Continuation then = std::move(it->second);
                mPending.erase(it);
                then(m, *this);
            }
            return;
        }
        if (m.id == QvId::Translate) {
            // The answer to the lookup being delivered; a stray one is dropped.
            if (mAwaitedText != 0)
                TakeText(mAwaitedText, &m.text);
            return;
        }
        if (HandleStore(m) || SaveSupportData(m))
            return;
        if (mProgram)
            mProgram->Handle(m, *this);
    }

    bool HandleStore(const QvMessage& m)
    {
        switch (m.id) {
        case QvId::PrefsValue:
        case QvId::AppDataValue:
        case QvId::GlobalDataValue:
            if (m.param == 0) {
                std::string value;
                const bool found = mStores.Get(m.id, m.text, value);
                Send({m.id, m.target, 0, 0, found ? m.text + " = " + value : std::string()});
            } else if (m.param == 1) {
                const size_t at = m.text.find(" = ");
                if (at == std::string::npos || at == 0)
                    Log("# store " + std::to_string(m.id) + ": no \" = \" in \"" + Escape(m.text) + "\"");
                else
                    mStores.Set(m.id, m.text.substr(0, at), m.text.substr(at + 3), *this);
            }
            return true;
        case QvId::GUISettings:
            if (m.param == 1) {
                std::string value;
                if (mStores.Get(m.id, m.text, value))
                    Send({m.id, m.target, 0, 0, m.text + "\t" + value});
            } else if (m.param == 0) {
                // The window's own reading: tabs and blanks before the name are skipped,
                // the name ends at the next tab or blank, the value is the rest.
                const size_t start = m.text.find_first_not_of("\t ");
                if (start == std::string::npos)
                    return true;
                const size_t end = m.text.find_first_of("\t ", start);
                const std::string key = m.text.substr(start, end == std::string::npos ? end : end - start);
                std::string value = end == std::string::npos ? std::string() : m.text.substr(end + 1);
                // "key = value" (the label printer's form) as well as "key value".
                if (value.rfind("= ", 0) == 0)
                    value.erase(0, 2);
                mStores.Set(m.id, key, value, *this);
            }
            return true;
        default:
            return false;
        }
    }

    bool Respond(const QvMessage& m)
    {
        for (const Responder& r : mResponders) {
            if (r.id != m.id)
                continue;
            if ((r.fields & kQuorvexMatchTarget) && r.match.target != m.target)
                continue;
            if ((r.fields & kQuorvexMatchParam) && r.match.param != m.param)
                continue;
            if ((r.fields & kQuorvexMatchParam2) && r.match.param2 != m.param2)
                continue;
            if ((r.fields & kQuorvexMatchText) && r.match.text != m.text)
                continue;
            for (const QvTestReplyCopy& reply : r.replies) {
                QvMessage out = reply.fields;
                out.id = reply.id;
                if (reply.flags & kQuorvexReplyTargetFromTarget)
                    out.target = m.target;
                if (reply.flags & kQuorvexReplyTargetFromParam)
                    out.target = QvSigned(static_cast<int32_t>(m.param & 0xFFFFFFFFu));
                if (reply.flags & kQuorvexReplyParamFromParam)
                    out.param = m.param;
                if (reply.flags & kQuorvexReplyTextFromText)
                    out.text = m.text;
                if (reply.flags & kQuorvexReplyParamNewId)
                    out.param = NewId();
                Send(std::move(out));
            }
            return true;
        }
        return false;
    }

    void IdleTick()
    {
        std::vector<QvMessage> deferred;
        deferred.swap(mDeferred);
        for (QvMessage& m : deferred)
            Send(std::move(m));
        if (mProgram)
            mProgram->Tick(*this);
        // A line is one message to the front end, which ends the tick; a line that
        // begins with '>' is the user's part, handled as if the front end had sent it,
        // and the next line follows in the same tick. A line "wait <path>" holds the script
        // until that file exists: a test runner's sign that the user's part outside the
        // script (a click in a window) is done.
        while (!mScript.empty()) {
            const std::string line = mScript.front();
            if (line.rfind("wait ", 0) == 0) {
                std::error_code ec;
                if (!std::filesystem::exists(line.substr(5), ec))
                    break;
                mScript.pop_front();
                continue;
            }
            mScript.pop_front();
            const size_t start = line.find_first_not_of(" \t");
            const bool played = start != std::string::npos && line[start] == '>';
            QvMessage m;
            if (!ParseScriptLine(played ? line.substr(start + 1) : line, m))
                continue;
            if (!played) {
                Send(std::move(m));
                break;
            }
            Log("# played " + std::to_string(m.id) + " " + std::to_string(static_cast<int64_t>(m.param)) + " \""
                + Escape(m.text) + "\"");
            // As the front end's message, stores and support data included; a played idle
            // tick would only start this loop again.
            if (m.id != QvId::Idle)
                Dispatch(m);
        }
    }

    // "Id Target Param Param2 "Text"": decimal numbers (negative ones wrap), "@main" for
    // the main window's id, the text quoted with the log's escapes; fields left out at
    // the end are 0 or empty. "@device" stands for the number of the instrument that the
    // text names, and the text is then dropped. Blank lines and '#' comments are skipped.
    bool ParseScriptLine(const std::string& line, QvMessage& m)
    {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#')
            return false;
        int64_t numbers[4] = {0, 0, 0, 0};
        int device = -1; // "@device": the number of the instrument the text names
        for (int i = 0; i < 4; ++i) {
            if (i > 0 && (!(in >> word) || word[0] == '"'))
                break; // fields left out at the end are 0
            if (word == "@main") {
                numbers[i] = static_cast<int64_t>(mProgram ? mProgram->MainId() : 0);
                continue;
            }
            if (word == "@device") {
                device = i;
                continue;
            }
            const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), numbers[i]);
            if (ec != std::errc() || end != word.data() + word.size()) {
                Log("# script: not a number in \"" + Escape(line) + "\"");
                return false;
            }
        }
        m.id = static_cast<int32_t>(numbers[0]);
        m.target = QvSigned(numbers[1]);
        m.param = QvSigned(numbers[2]);
        m.param2 = QvSigned(numbers[3]);
        const size_t quote = line.find('"');
        if (quote != std::string::npos && !Unescape(line, quote + 1, m.text)) {
            Log("# script: broken text in \"" + Escape(line) + "\"");
            return false;
        }
        if (device >= 1) {
            const int64_t number = mProgram ? mProgram->DeviceIndex(m.text) : -1;
            if (number < 0) {
                Log("# script: no instrument \"" + Escape(m.text) + "\"");
                return false;
            }
            const uint64_t value = QvSigned(number);
            (device == 1 ? m.target : device == 2 ? m.param : m.param2) = value;
            m.text.clear();
        }
        return true;
    }

    void LoadScript()
    {
        mScript.clear();
        const char* path = std::getenv("QUORVEX_SCRIPT");
        if (!path || !*path)
            return;
        std::ifstream in(path);
        if (!in) {
            Log(std::string("# script ") + path + " cannot be read");
            return;
        }
        for (std::string line; std::getline(in, line);)
            mScript.push_back(line);
    }

    static std::string SettingsFile(const std::string& name)
    {
        // The name comes from the program: only a plain file name is made of it.
        std::string safe;
        for (char c : name)
            safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
        if (safe.empty())
            safe = "Default";
        const MvString folder = GetShellFolder(kMvShellAppData);
        const std::string base
            = folder.IsEmpty() ? std::string(GetTempFolder().c_str()) : std::string(folder.c_str());
        return base + "/Quorvex/" + safe + ".txt";
    }

    void Init(const std::string& name)
    {
        ShutDown();
        OpenLog();
        mName = name;
        mTestFace = mSelectTestFace;
        mRecord.clear();
        mRecent.clear();
        mNextId = kFirstId;
        Log("# AppInit \"" + Escape(name) + "\"" + (mTestFace ? " (test face)" : ""));
        if (mTestFace) {
            mStores.Open(std::string(), *this);
            mResponders = std::move(mPendingResponders);
            for (const auto& [store, key, value] : mPendingSeeds)
                mStores.Set(store, key, value, *this);
        } else {
            mStores.Open(SettingsFile(name), *this);
            LoadScript();
            mProgram = name == "Scanlet" ? QvMakeScanlet(*this) : QvMakeEditor();
        }
        mPendingResponders.clear();
        mPendingSeeds.clear();
        mArmed = false;
        mInitialised = true;
    }

    void ShutDown()
    {
        mProgram.reset();
        mPending.clear();
        mTexts.clear();
        mDeferred.clear();
        mScript.clear();
        mResponders.clear();
        mStores.Clear();
        mInitialised = false;
    }
};

Core& GetCore()
{
    // Never destroyed: a front end may call in while the process ends.
    static Core* core = new Core;
    return *core;
}

// Replies leave without the lock held: the front end may call CallApp inside one.
// A text lookup (1014) is answered by the front end inside its delivery; a message whose
// lookup found no answer goes out with its English text right after it.
void Deliver(Core& core, std::vector<QvMessage>& out)
{
    for (const QvMessage& m : out) {
        QuorvexCallFn ui;
        uint64_t outerText = 0;
        const bool lookup = m.id == QvId::Translate;
        {
            std::lock_guard lock(core.mMutex);
            core.Record(kQuorvexToUI, m);
            ui = core.mUi;
            if (lookup) {
                outerText = core.mAwaitedText;
                core.mAwaitedText = m.param;
            }
        }
        if (ui)
            ui(m.id, m.param2, m.text.c_str(), m.param, m.target);
        if (!lookup)
            continue;
        std::vector<QvMessage> unanswered;
        {
            std::lock_guard lock(core.mMutex);
            core.mAwaitedText = outerText;
            std::vector<QvMessage>* outer = core.mOut;
            core.mOut = &unanswered;
            core.TakeText(m.param, nullptr);
            core.mOut = outer;
        }
        Deliver(core, unanswered);
    }
}

} // namespace

extern "C" {

int32_t AppInit(const char* name)
{
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    try {
        core.Init(name ? name : "");
    } catch (const std::exception& e) {
        core.Log(std::string("# AppInit failed: ") + e.what());
    } catch (const MvError& e) {
        core.Log(std::string("# AppInit failed: ") + (e.GetMessage() ? e.GetMessage() : ""));
    }
    return 0;
}

int32_t AppDeInit()
{
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    core.Log("# AppDeInit");
    try {
        core.ShutDown();
    } catch (...) {
        core.Log("# AppDeInit: clean-up failed");
    }
    core.mSelectTestFace = false;
    return 0;
}

int32_t SetUICommFunc(QuorvexCallFn fn)
{
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    core.mUi = fn;
    return 0;
}

int32_t SetAppCommFunc(QuorvexCallFn fn)
{
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    core.mAppComm = fn; // kept, never called
    return 0;
}

uint32_t CallUI(int32_t id, uint64_t, const char*, uint64_t, uint64_t)
{
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    core.Log("# CallUI " + std::to_string(id) + " ignored");
    return 0;
}

uint32_t CallApp(int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target)
{
    DepthScope depth;
    Core& core = GetCore();
    std::vector<QvMessage> out;
    try {
        QvMessage m{id, target, param, param2, text ? std::string(text) : std::string()};
        {
            std::lock_guard lock(core.mMutex);
            core.Record(kQuorvexToApp, m);
            if (tDepth > kQuorvexNestingLimit) {
                core.Log("# nesting limit " + std::to_string(kQuorvexNestingLimit)
                    + " passed: " + std::to_string(id) + " not answered");
                return 0;
            }
            core.mOut = &out;
            try {
                core.Dispatch(m);
            } catch (const MvError& e) {
                core.Log("# " + std::to_string(id) + " failed: " + (e.GetMessage() ? e.GetMessage() : ""));
            } catch (const std::exception& e) {
                core.Log("# " + std::to_string(id) + " failed: " + e.what());
            }
            core.mOut = nullptr;
        }
        Deliver(core, out);
    } catch (...) {
        // Nothing unwinds into the caller's C frame.
    }
    return 0;
}

void QuorvexTestSelectFace(int32_t testFace)
{
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    core.mSelectTestFace = testFace != 0;
    core.mArmed = testFace != 0;
    core.mPendingResponders.clear();
    core.mPendingSeeds.clear();
}

void QuorvexTestReset()
{
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    core.mRecord.clear();
    core.mResponders.clear();
    if (core.mTestFace)
        core.mStores.Clear();
}

int32_t QuorvexTestGetCount()
{
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    return static_cast<int32_t>(core.mRecord.size());
}

int32_t QuorvexTestGetMessage(int32_t index, QuorvexTestMessage* out)
{
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    if (!out || index < 0 || static_cast<size_t>(index) >= core.mRecord.size())
        return -1;
    const RecordedMessage& r = core.mRecord[index];
    *out = {r.direction, r.depth, r.message.id, r.message.target, r.message.param, r.message.param2,
        r.message.text.c_str()};
    return 0;
}

void QuorvexTestAddResponder(
    int32_t id, const QuorvexTestMatch* match, const QuorvexTestReply* replies, int32_t count)
{
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    Responder r;
    r.id = id;
    if (match) {
        r.fields = match->fields;
        r.match = {id, match->target, match->param, match->param2, match->text ? match->text : ""};
    }
    for (int32_t i = 0; replies && i < count; ++i) {
        const QuorvexTestReply& in = replies[i];
        r.replies.push_back(
            {in.id, in.flags, {in.id, in.target, in.param, in.param2, in.text ? in.text : ""}});
    }
    (core.mArmed ? core.mPendingResponders : core.mResponders).push_back(std::move(r));
}

void QuorvexTestUsePreset(int32_t preset)
{
    switch (preset) {
    case kQuorvexPresetCloseEcho: {
        // Target 0 is left alone: every window would close on it.
        const QuorvexTestReply echo{QvId::CloseWindow, kQuorvexReplyTargetFromTarget, 0, 0, 0, nullptr};
        const QuorvexTestMatch unaddressed{kQuorvexMatchTarget, 0, 0, 0, nullptr};
        QuorvexTestAddResponder(QvId::CloseWindow, &unaddressed, nullptr, 0);
        QuorvexTestAddResponder(QvId::CloseWindow, nullptr, &echo, 1);
        break;
    }
    case kQuorvexPresetEditorStart: {
        const QuorvexTestReply splash{QvId::ShowSplash, kQuorvexReplyParamNewId, 0, 0, 0, nullptr};
        const QuorvexTestReply main{QvId::ShowMainWindow, kQuorvexReplyParamNewId, 0, 0, 0, nullptr};
        QuorvexTestAddResponder(QvId::ShowSplash, nullptr, &splash, 1);
        QuorvexTestAddResponder(QvId::ShowMainWindow, nullptr, &main, 1);
        break;
    }
    case kQuorvexPresetScanletStart: {
        const QuorvexTestReply start[] = {
            {QvId::ScanletStart, kQuorvexReplyParamNewId, 0, 0, 0, nullptr},
            {QvId::ScanletShow, 0, 0, 0, 0, nullptr},
        };
        QuorvexTestAddResponder(QvId::ScanletStart, nullptr, start, 2);
        break;
    }
    default:
        break;
    }
}

void QuorvexTestSeedStore(int32_t store, const char* key, const char* value)
{
    if (!StoreSection(store) || !key)
        return;
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    if (core.mArmed)
        core.mPendingSeeds.emplace_back(store, key, value ? value : "");
    else
        core.mStores.Set(store, key, value ? value : "", core);
}

int32_t QuorvexTestGetStore(int32_t store, const char* key, char* out, int32_t outLen)
{
    if (!StoreSection(store) || !key)
        return -1;
    Core& core = GetCore();
    std::lock_guard lock(core.mMutex);
    std::string value;
    if (!core.mStores.Get(store, key, value))
        return -1;
    if (out && outLen > static_cast<int32_t>(value.size()))
        std::memcpy(out, value.c_str(), value.size() + 1);
    return static_cast<int32_t>(value.size());
}

} // extern "C"
