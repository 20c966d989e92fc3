/*
 * Turns Techkon messages into line-based text and back. Write frames type, name and data between
 * keyword lines; Parse reads such text line by line and appends each finished message to mMessages
 * of the object it is called on, which thus serves as a container. Both use CR LF between lines,
 * so a field with a line break of its own would be read as further lines.
 */
#include "MvDevices/MvNetraline/MvTechkonMessage.h"

#include <cstring>

namespace {

constexpr const char* kLineEnd = "\r\n";

// The line without its keyword when it begins with it exactly, else the whole line;
// blanks removed at both ends.
MvString LineValue(const MvString& line, const char* keyword)
{
    const int length = int(std::strlen(keyword));
    const bool prefixed = std::strncmp(line.c_str(), keyword, size_t(length)) == 0;
    const MvString rest = prefixed ? line.Mid(length) : line;
    return rest.Trim(" ");
}

void AddLine(MvString& text, const char* line)
{
    text += line;
    text += kLineEnd;
}

}  // namespace

bool MvTechkonHasLineBreak(const MvString& text) { return text.FindOneOf("\r\n") >= 0; }

MvString MvTechkonMessage::Write() const
{
    MvString text = MvString::WithReserve(96 + mType.GetLength() + mName.GetLength() + mData.GetLength());
    AddLine(text, kMvTechkonBeginMessage);
    AddLine(text, (MvString("TYPE: ") + mType).c_str());
    AddLine(text, (MvString("NAME: ") + mName).c_str());
    AddLine(text, kMvTechkonBeginData);
    // Without data the end keyword directly follows the begin keyword, with no blank line between
    // them.
    if (!mData.IsEmpty())
        AddLine(text, mData.c_str());
    AddLine(text, kMvTechkonEndData);
    AddLine(text, kMvTechkonEndMessage);
    text += kLineEnd;
    return text;
}

// Returns the number of messages held, which includes those of earlier calls when clearFirst is
// false.
int MvTechkonMessage::Parse(const MvString& text, bool clearFirst)
{
    MvArray<MvString> lines;
    text.Tokenize(lines, kLineEnd);
    if (clearFirst)
        Clear();
    MvTechkonMessage* open = nullptr;  // owned until it is appended
    bool inData = false;
    try {
        for (int i = 0; i < lines.GetSize(); ++i) {
            const MvString& line = lines[i];
            // The first blank-separated token selects the branch; the framing keywords are tested
            // before inData, so they act even inside a data block.
            const MvString key = line.GetTokenAt(0, false, " ");
            if (!open)
                open = new MvTechkonMessage;
            if (key == kMvTechkonBeginMessage) {
                open->mComplete = false;
            } else if (key == kMvTechkonEndMessage) {
                mMessages.Append(open);
                open = nullptr;
            } else if (key == kMvTechkonBeginData) {
                open->mData = MvString();
                inData = true;
            } else if (key == kMvTechkonEndData) {
                open->mComplete = true;
                inData = false;
            } else if (inData) {
                if (key == kMvTechkonError) {
                    open->mErrorCode = LineValue(line, kMvTechkonError);
                    // Only provisional: the end-of-data keyword that follows sets mComplete to
                    // true again, so an error message whose data block was ended counts as
                    // complete and is recognised by its error fields.
                    open->mComplete = false;
                } else if (key == kMvTechkonDescription) {
                    open->mDescription = LineValue(line, kMvTechkonDescription);
                    open->mComplete = false;
                }
                // The break goes between lines only: data lines "a" and "b" become "a\r\nb",
                // without a trailing break. Error and description lines are kept in the data too.
                if (!open->mData.IsEmpty())
                    open->mData += kLineEnd;
                open->mData += line;
            } else if (key == kMvTechkonType) {
                open->mType = LineValue(line, kMvTechkonType);
            } else if (key == kMvTechkonName) {
                open->mName = LineValue(line, kMvTechkonName);
            }
        }
    } catch (...) {
        delete open;
        throw;
    }
    delete open;  // a message the text did not end
    return mMessages.GetCount();
}

void MvTechkonMessage::Clear()
{
    mType = MvString();
    mName = MvString();
    mData = MvString();
    mDescription = MvString();
    mErrorCode = MvString();
    mComplete = false;
    // Drops the collected messages as well as the object's own fields.
    mMessages.Clear();
}
