/*
 * Turns an escaping exception into the text an error box shows, and runs handlers so that nothing
 * they throw goes further: run catches everything and passes messageOf's text to the installed
 * dialog service's showError.
 */
#include "platform/ui/Guard.h"

#include "platform/data/EDatabaseError.h"
#include "platform/ui/DialogService.h"

#include <new>
#include <stdexcept>

namespace Guard {

namespace {

QString outOfMemory()
{
    return QStringLiteral("内存不足，操作没有完成。");
}

} // namespace

QString messageOf(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::bad_alloc &) {
        return outOfMemory();
    } catch (const EDatabaseError &ex) {
        // The engine's out of memory is the program's.
        return ex.outOfMemory() ? outOfMemory() : ex.message();
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        // Anything not derived from std::exception, such as a thrown int, gets this fixed text.
        return QStringLiteral("未知错误");
    }
}

void run(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        DialogService::instance().showError(messageOf(std::current_exception()));
    }
}

} // namespace Guard
