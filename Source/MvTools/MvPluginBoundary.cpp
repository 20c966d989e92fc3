/*
 * Sorts the exception in flight by rethrowing it inside a local try block, whose handlers choose
 * the MvError that leaves.
 */
#include "MvTools/MvPluginBoundary.h"

#include <exception>
#include <new>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"

void MvRethrowAsMvError(const char* context)
{
    const char* where = context ? context : "";
    try {
        // With no exception being handled, a bare throw ends the process through std::terminate.
        throw;
    } catch (const MvError&) {
        throw;
    } catch (const std::bad_alloc&) {
        MV_RAISE(MemFullErr, MvString::Format("%s: out of memory", where).c_str());
    } catch (const std::exception& error) {
        MV_RAISE(UnexpectedErr, MvString::Format("%s: %s", where, error.what()).c_str());
    } catch (...) {
        MV_RAISE(UnexpectedErr, MvString::Format("%s: unknown exception", where).c_str());
    }
}
