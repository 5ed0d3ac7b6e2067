/*
 * Turns a script file named by an environment variable into queued replies and answers for the
 * prompter, and afterwards writes what was asked, with the log and memo lines, to a transcript.
 * Without a readable script no object is made; without a transcript line nothing is written.
 */
#include "app/scripted_answers.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace app {

namespace {

// The match is exact and case-sensitive: "Yes" is found, "yes" is not. On false *a is left unset.
bool parse_answer(const QString &word, platform::Answer *a)
{
    using platform::Answer;
    static const struct {
        const char *name;
        Answer answer;
    } names[] = {{"Ok", Answer::Ok},   {"Cancel", Answer::Cancel},    {"Yes", Answer::Yes},
                 {"No", Answer::No},   {"NoToAll", Answer::NoToAll}, {"YesToAll", Answer::YesToAll}};
    for (const auto &n : names) {
        if (word == QLatin1String(n.name)) {
            *a = n.answer;
            return true;
        }
    }
    return false;
}

QString one_line(QString text)
{
    // Line breaks become visible escapes so that each transcript record stays on one line.
    return text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

}  // namespace

std::unique_ptr<ScriptedAnswers> ScriptedAnswers::from_environment()
{
    const QString path = qEnvironmentVariable("MORVANE_TEST_SCRIPT");
    if (path.isEmpty())
        return nullptr;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    std::unique_ptr<ScriptedAnswers> s(new ScriptedAnswers);
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.endsWith(QLatin1Char('\r')) ? raw.chopped(1) : raw;
        // Only the first space splits: "reply a b" gives the word "reply" and the rest "a b". A
        // bare "reply" queues an empty string, while "cancel" queues an invalid QVariant.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString word = space < 0 ? line : line.left(space);
        const QString rest = space < 0 ? QString() : line.mid(space + 1);
        // Read only after parse_answer succeeds; a line with an unknown word or answer queues
        // nothing.
        platform::Answer a;
        if (word == QLatin1String("reply"))
            s->prompter_.push_reply(rest);
        else if (word == QLatin1String("cancel"))
            s->prompter_.push_reply(QVariant());
        else if (word == QLatin1String("answer") && parse_answer(rest, &a))
            s->prompter_.push_answer(a);
        else if (word == QLatin1String("transcript"))
            s->transcript_ = rest;
        else if (word == QLatin1String("close-when-idle"))
            s->close_when_idle_ = true;
        else if (word == QLatin1String("thumbnail-folder-and-close"))
            s->thumbnail_folder_and_close_ = true;
    }
    return s;
}

void ScriptedAnswers::write_transcript(const QStringList &log_rows, const QString &memo) const
{
    if (transcript_.isEmpty())
        return;
    // QSaveFile replaces the target only on commit, so an early return leaves an existing
    // transcript as it was.
    QSaveFile out(transcript_);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream t(&out);
    for (const auto &a : prompter_.asked()) {
        if (a.kind == QLatin1String("box"))
            t << "box " << int(a.box) << ' ' << one_line(a.text) << '\n';
        else
            t << "dialog " << a.kind << ' ' << one_line(a.text) << '\n';
    }
    for (const QString &row : log_rows)
        t << "log " << one_line(row) << '\n';
    for (const QString &line : memo.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        t << "memo " << one_line(line) << '\n';
    // Zero is written too; only a negative count leaves the line out.
    if (thumbnails_ >= 0)
        t << "thumbnails " << thumbnails_ << '\n';
    // The stream buffers its text, so it must reach the file before the commit.
    t.flush();
    out.commit();
}

}  // namespace app
