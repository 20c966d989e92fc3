#include "Mvio/MvStream.h"

#include "MvCore/MvError.h"

MV_IMPLEMENT_CLASS(MvStream, MvObject)

MvString MvStream::GetName() const { return MvString("MvStream"); }

MV_IMPLEMENT_CLASS(MvStreamImplemented, MvStream)

void MvStreamImplemented::Read(void*, int64_t, int64_t*) { MV_RAISE(UndefProc, "Read"); }

void MvStreamImplemented::Write(const void*, int64_t, int64_t*) { MV_RAISE(UndefProc, "Write"); }

void MvStreamImplemented::Seek(int64_t, int) { MV_RAISE(UndefProc, "Seek"); }

int64_t MvStreamImplemented::Tell() { MV_RAISE(UndefProc, "Tell"); }

bool MvStreamImplemented::IsSeekable()
{
    try {
        Seek(0, kFromCurrent);
        return true;
    } catch (const MvError&) {
        return false;
    }
}
