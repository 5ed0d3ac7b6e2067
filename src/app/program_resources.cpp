/*
 * Keeps two tables from cursor number to cursor: fixed Qt shapes, filled by the constructor, and
 * animated ones, filled by load(). Lookups try the animated table first, then the fixed one, then
 * the arrow, so a number works even before load() or after a failed one.
 */
#include "app/program_resources.h"

#include "utilities/animated_cursor.h"

#include <QWidget>

namespace app {

ProgramResources::ProgramResources()
{
    static_cursors_.insert(5, QCursor(Qt::ArrowCursor));
    static_cursors_.insert(12, QCursor(Qt::PointingHandCursor));
    static_cursors_.insert(14, QCursor(Qt::WhatsThisCursor));
}

ProgramResources::~ProgramResources()
{
    // Controls may still be attached, so they are detached before the table lets the cursors go.
    for (auto &c : animated_cursors_)
        c->detach_all();
}

bool ProgramResources::load()
{
    bool ok = toolbar_bitmap_.load(QStringLiteral(":/BITMAP/papera"));
    const struct {
        int number;
        const char *name;
    } animated[] = {{6, "stopwatch"}, {7, "blocks"}, {9, "hd1"}, {10, "fish"}, {11, "dog"}};
    // One failure does not stop the loop: if "hd1" fails, number 9 shows the arrow and the others
    // still load.
    for (const auto &a : animated) {
        try {
            std::shared_ptr<AnimatedCursor> c(load_animated_cursor(QString::fromLatin1(a.name)).release());
            if (c)
                animated_cursors_.insert(a.number, c);
            else
                ok = false;
        } catch (const std::exception &) {
            ok = false;
        }
    }
    return ok;
}

QCursor ProgramResources::cursor(int number) const
{
    if (auto it = animated_cursors_.find(number); it != animated_cursors_.end())
        return (*it)->current_cursor();
    return static_cursors_.value(number, QCursor(Qt::ArrowCursor));
}

void ProgramResources::set_cursor(const QList<QWidget *> &controls, int number)
{
    for (QWidget *c : controls) {
        if (c == nullptr)
            continue;
        // Detaching from every animation first leaves a control with at most one driving it.
        for (auto &a : animated_cursors_)
            a->detach(c);
        if (auto it = animated_cursors_.find(number); it != animated_cursors_.end())
            (*it)->attach(c);
        else
            c->setCursor(static_cursors_.value(number, QCursor(Qt::ArrowCursor)));
    }
}

}  // namespace app
