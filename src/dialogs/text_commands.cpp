/*
 * Turns short text commands into state changes and returns an effect for the window to carry out,
 * touching no widget itself. ThreadList keeps one list for display and one for counting, while
 * ProgressGrid keeps a row of flags. parse_wait_command holds no state and just splits the text.
 */
#include "dialogs/text_commands.h"

namespace settings {

ThreadList::Effect ThreadList::apply(const QString &text)
{
    if (text.isEmpty())
        return Effect::None;
    const QChar command = text.at(0);
    const QString argument = text.mid(1);
    if (command == '1') {
        shown_.append(argument);
        running_.append(argument);
        return Effect::Show;
    }
    // Each list drops at most one match, so of two workers with the same text one stays. An entry
    // removed by hand is gone from shown_ but still leaves running_ here.
    if (command == '2') {
        shown_.removeOne(argument);
        running_.removeOne(argument);
        return shown_.isEmpty() ? Effect::Hide : Effect::Show;
    }
    // 'C' closes just when nothing is shown, 'X' regardless.
    if (command == 'C')
        return shown_.isEmpty() ? Effect::Close : Effect::None;
    if (command == 'X')
        return Effect::Close;
    return Effect::None;
}

void ThreadList::remove_by_hand(int index)
{
    if (index >= 0 && index < shown_.size())
        shown_.removeAt(index);
}

QString ThreadList::status_text() const
{
    return "Threads: " + QString::number(shown_.size());
}

WaitCommand parse_wait_command(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QChar command = text.at(0);
    WaitCommand c;
    if (command == '1')
        c.line = WaitCommand::Line::Operation;
    else if (command == '2')
        c.line = WaitCommand::Line::Status;
    else if (command == '3')
        c.line = WaitCommand::Line::Size;
    else
        return {};
    c.text = text.mid(1);
    return c;
}

ProgressGrid::Result ProgressGrid::apply(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QChar command = text.at(0);
    const QString argument = text.mid(1);
    if (command == 'C') {
        clear();
        return {Effect::Repaint, false, {}};
    }
    if (command == 'X')
        return {Effect::Close, false, {}};
    if (command == 'L')
        return {Effect::Close, true, argument};
    if (command == 'I') {
        // An argument that is no decimal int, as in "I" or "Iabc", counts as 100. "I900" is cut to
        // 400 so that the loop stays inside flags_. Zero or less sets nothing, and flags set
        // earlier stay set.
        bool ok = false;
        int n = argument.toInt(&ok, 10);
        if (!ok)
            n = 100;
        if (n > cell_count)
            n = cell_count;
        for (int i = 0; i < n; ++i)
            flags_[std::size_t(i)] = true;
        return {Effect::Repaint, false, {}};
    }
    return {};
}

int ProgressGrid::filled_count() const
{
    int n = 0;
    for (bool f : flags_)
        n += f ? 1 : 0;
    return n;
}

}  // namespace settings
