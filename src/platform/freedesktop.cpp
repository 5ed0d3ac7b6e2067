/*
 * Finds the desktop's per-user folders and produces the text of its configuration files. The
 * editing functions take a whole text and return the new one; storing it is left to the caller.
 * mimeapps.list is handled as lines tagged with their section, so untouched lines keep their
 * wording and order. The action file is changed at offsets that a small tag scanner finds, after
 * an XML reader has accepted the text, which keeps foreign comments and layout intact. Ownership
 * of a file is decided by a marker in its content.
 */
#include "platform/freedesktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <cstring>

namespace platform::freedesktop {

namespace {

// A variable that is unset, empty or holds a relative path is ignored in favour of the folder
// below home. The result ends with a slash, so callers can append a name directly.
QString folder_of(const char *variable, const QString &fallback_below_home)
{
    QString dir = qEnvironmentVariable(variable);
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        dir = QDir::homePath() + fallback_below_home;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// ---- mimeapps.list as lines with their sections

struct Line {
    QString text;
    QString section;  // the section the line is in ("" before the first)
};

// A header line belongs to the section it opens. The empty piece after a final line break is
// dropped, so "a=1\n" is one line and join_lines gives back the same text; a text without a final
// line break gains one.
QList<Line> split_lines(const QString &text)
{
    QList<Line> lines;
    QString section;
    QStringList raw = text.split(QLatin1Char('\n'));
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    for (const QString &l : raw) {
        const QString t = l.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
            section = t.mid(1, t.size() - 2);
        lines.push_back({l, section});
    }
    return lines;
}

QString join_lines(const QList<Line> &lines)
{
    QString out;
    for (const Line &l : lines)
        out += l.text + QLatin1Char('\n');
    return out;
}

// Keeps a header apart from the other lines that carry the same section name.
bool is_header(const Line &l)
{
    return l.text.trimmed().startsWith(QLatin1Char('['));
}

// The key of a "key=value" line, or "" for other lines.
QString key_of(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('[')))
        return QString();
    // The test eq > 0 gives "=x" no key, just like a line without an equals sign.
    const int eq = t.indexOf(QLatin1Char('='));
    return eq > 0 ? t.left(eq).trimmed() : QString();
}

// Cut at the first equals sign, so later ones stay in the value.
QString value_of(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
}

// Lists end with a semicolon, so empty pieces are skipped: "a;b;" gives a and b.
QStringList ids_of(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");

// Index of the line after the last line of section, or -1 when it is absent.
int section_end(const QList<Line> &lines, const QString &section)
{
    // The last match counts, so the result lies after blank lines that trail the section.
    int end = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].section == section)
            end = i + 1;
    return end;
}

// Sets key in section: a line with the key is rewritten by change (which
// returns the new value, or "" to drop the line); a missing key gets
// change("") when that is not empty. A missing section is added at the end.
template <typename Change>
void edit_key(QList<Line> &lines, const QString &section, const QString &key, Change change)
{
    // change runs once in each call, either here with the old value or below with an empty one.
    // Returning right after removeAt means the shifted indexes are never used.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].section != section || key_of(lines[i].text) != key)
            continue;
        const QString value = change(value_of(lines[i].text));
        if (value.isEmpty())
            lines.removeAt(i);
        else
            lines[i].text = key + QLatin1Char('=') + value;
        return;
    }
    // When a removal finds no such key, change returns an empty value and the function ends here,
    // before a section could be created for nothing.
    const QString value = change(QString());
    if (value.isEmpty())
        return;
    int end = section_end(lines, section);
    if (end < 0) {
        // The separating blank line is tagged with the section before it, not with the new one.
        // drop_if_empty takes it away again together with the header.
        if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty())
            lines.push_back({QString(), lines.last().section});
        lines.push_back({QLatin1Char('[') + section + QLatin1Char(']'), section});
        end = lines.size();
    } else {
        // After the section's last key, before its trailing blank lines.
        while (end > 0 && lines[end - 1].section == section && !is_header(lines[end - 1])
               && lines[end - 1].text.trimmed().isEmpty())
            --end;
    }
    // For the lines "[S]", "a=1" and a blank one, end moves back from 3 to 2, so the new key lands
    // right below a=1. In a section with only a header it lands below the header.
    lines.insert(end, {key + QLatin1Char('=') + value, section});
}

// Drops section when nothing but blank lines is left in it, with one blank
// line before it.
void drop_if_empty(QList<Line> &lines, const QString &section)
{
    // Stays -1 when the section is absent, and then nothing is erased. A comment line counts as
    // content and keeps the section.
    int header = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].section != section)
            continue;
        if (is_header(lines[i])) {
            header = i;
            continue;
        }
        if (!lines[i].text.trimmed().isEmpty())
            return;
    }
    if (header < 0)
        return;
    int end = header + 1;
    while (end < lines.size() && lines[end].section == section)
        ++end;
    // Taking the blank line before the header as well leaves no growing gap when a section is
    // added and dropped repeatedly.
    int begin = header;
    if (begin > 0 && lines[begin - 1].text.trimmed().isEmpty())
        --begin;
    lines.erase(lines.begin() + begin, lines.begin() + end);
}

// The counterpart of ids_of. No ids give an empty string, not a lone semicolon, because edit_key
// drops the line on an empty value.
QString joined_ids(const QStringList &ids)
{
    return ids.isEmpty() ? QString() : ids.join(QLatin1Char(';')) + QLatin1Char(';');
}

}  // namespace

QString data_home()
{
    return folder_of("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString config_home()
{
    return folder_of("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

// The order of the variable is kept and relative entries are skipped. If none is left, the single
// default folder is returned, so the list is never empty.
QStringList config_dirs()
{
    QStringList dirs;
    for (QString d : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(d))
            continue;
        if (!d.endsWith(QLatin1Char('/')))
            d += QLatin1Char('/');
        dirs << d;
    }
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg/");
    return dirs;
}

QString shell_quote(const QString &argument)
{
    // The + in the pattern makes an empty argument fail, so it comes back as a pair of single
    // quotes and is not lost from the command line.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_./+,:@%=-]+$"));
    if (safe.match(argument).hasMatch())
        return argument;
    QString quoted = argument;
    // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string opened again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Three layers are applied in the reverse of the order in which a reader undoes them: quoting of
// the argument, doubling of percent signs, then the escapes of the file's string values. For a$b
// the first gives "a\$b" and the last "a\\$b", both with their double quotes.
QString desktop_exec_argument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs the quotes too, or it would vanish between its neighbours.
    bool quote = argument.isEmpty();
    for (QChar c : argument)
        if (reserved.contains(c))
            quote = true;
    QString arg;
    if (quote) {
        arg = QLatin1Char('"');
        for (QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
                || c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = argument;
    }
    // A single percent sign starts a field code in an Exec line, so 100% is written as 100%%.
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The value's own escapes come last.
    QString value;
    for (QChar c : arg) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

// toHtmlEscaped leaves the apostrophe alone, so the result fits element text and attributes in
// double quotes, but not attributes in single quotes.
QString xml_escape(const QString &text)
{
    return text.toHtmlEscaped();
}

QString with_default_application(const QString &text, const QStringList &mime_types,
                                 const QString &desktop_id)
{
    QList<Line> lines = split_lines(text);
    for (const QString &type : mime_types) {
        // The old default is replaced outright, so the program becomes the only one listed for the
        // type.
        edit_key(lines, kDefaults, type, [&](const QString &) { return desktop_id + QLatin1Char(';'); });
        edit_key(lines, kAdded, type, [&](const QString &value) {
            QStringList ids = ids_of(value);
            // Removing before prepending moves an id that is already listed to the front without
            // doubling it: "b;own;a;" becomes "own;b;a;". Other programs keep their order.
            ids.removeAll(desktop_id);
            ids.prepend(desktop_id);
            return joined_ids(ids);
        });
    }
    return join_lines(lines);
}

QString without_default_application(const QString &text, const QStringList &mime_types,
                                    const QString &desktop_id)
{
    QList<Line> lines = split_lines(text);
    for (const QString &type : mime_types) {
        // Other programs' ids stay in both sections; a line goes only when no id is left in it.
        for (const QString &section : {kDefaults, kAdded})
            edit_key(lines, section, type, [&](const QString &value) {
                QStringList ids = ids_of(value);
                ids.removeAll(desktop_id);
                return joined_ids(ids);
            });
    }
    drop_if_empty(lines, kDefaults);
    drop_if_empty(lines, kAdded);
    return join_lines(lines);
}

namespace {

// The top-level elements of a well-formed document's root, as spans of the
// text, and where the root's end tag begins (for "<root/>" the "/>").
struct Elements {
    // Half-open offsets into the text: begin is at the opening bracket and end just past the
    // closing one.
    struct Span {
        qsizetype begin, end;
        QString name;
    };
    QList<Span> children;
    qsizetype root_end = -1;
};

// The end of the tag or markup that starts at i (just past it).
qsizetype markup_end(const QString &t, qsizetype i)
{
    auto after = [&](const char *close) {
        const qsizetype at = t.indexOf(QLatin1String(close), i);
        return at < 0 ? t.size() : at + qsizetype(std::strlen(close));
    };
    if (QStringView(t).mid(i).startsWith(u"<!--"))
        return after("-->");
    if (QStringView(t).mid(i).startsWith(u"<![CDATA["))
        return after("]]>");
    if (QStringView(t).mid(i).startsWith(u"<?"))
        return after("?>");
    // Inside a tag a > may stand in a quoted attribute value, as in <a b="1>2">, so the quote that
    // is open is tracked and only its own kind closes it. An unclosed tag runs to the end of the
    // text.
    QChar quote;
    for (qsizetype j = i + 1; j < t.size(); ++j) {
        const QChar c = t[j];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return j + 1;
        }
    }
    return t.size();
}

// depth is 0 outside the root and 1 directly inside it. For <actions><action/></actions> the one
// child spans 9 to 18 and root_end is 18. The count holds only for well-formed text, which the
// caller has its XML reader check first.
Elements top_level_elements(const QString &t)
{
    Elements e;
    int depth = 0;
    qsizetype child_begin = -1;
    QString child_name;
    for (qsizetype i = t.indexOf(QLatin1Char('<')); i >= 0 && i < t.size();
         i = t.indexOf(QLatin1Char('<'), i)) {
        const qsizetype end = markup_end(t, i);
        const QStringView tag = QStringView(t).mid(i, end - i);
        // Comments, CDATA and declarations are stepped over whole, so tags written inside them do
        // not change the depth.
        if (tag.startsWith(u"<!") || tag.startsWith(u"<?")) {
            i = end;
            continue;
        }
        if (tag.startsWith(u"</")) {
            --depth;
            if (depth == 0)
                e.root_end = i;
            if (depth == 1 && child_begin >= 0) {
                e.children.push_back({child_begin, end, child_name});
                child_begin = -1;
            }
        } else {
            const bool empty = tag.endsWith(u"/>");
            qsizetype n = 1;
            while (n < tag.size() && !tag[n].isSpace() && tag[n] != QLatin1Char('>') && tag[n] != QLatin1Char('/'))
                ++n;
            const QString name = tag.mid(1, n - 1).toString();
            if (depth == 0 && empty) {
                // Points at the closing /> itself, which the caller recognises and opens up.
                e.root_end = end - 2;
            } else if (depth == 1) {
                if (empty)
                    e.children.push_back({i, end, name});
                else {
                    child_begin = i;
                    child_name = name;
                }
            }
            if (!empty)
                ++depth;
        }
        i = end;
    }
    return e;
}

}  // namespace

std::optional<QString> with_uca_actions(const QString &text, const QStringList &ids,
                                        const QString &actions_xml)
{
    // Which actions are ours, in document order; the reader also proves the
    // text well-formed.
    QList<bool> ours;
    // The root's name is checked after reading, so that well-formed XML of another kind is
    // refused.
    QString root;
    QXmlStreamReader xml(text);
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1)
                root = xml.name().toString();
            else if (depth == 2)
                ours.push_back(false);
            else if (depth == 3 && xml.name() == QLatin1String("unique-id")
                     && ids.contains(xml.readElementText().trimmed())) {
                // readElementText has consumed the end tag, so the loop never sees an EndElement
                // for it. Both branches therefore take back the increment made above. An id that
                // does not match has also been read by then, which is why the second branch
                // exists. Child elements inside unique-id make the reader report an error, and the
                // whole edit is refused.
                ours.last() = true;
                --depth;  // the reader has passed the element's end
            } else if (depth == 3 && xml.name() == QLatin1String("unique-id")) {
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError() || root != QLatin1String("actions"))
        return std::nullopt;
    const Elements e = top_level_elements(text);
    // ours has one entry for each element below the root, whatever its name, so it pairs with
    // children by index. If reader and scanner disagree on the count, the pairing cannot be relied
    // on and nothing is edited.
    if (e.root_end < 0 || e.children.size() != ours.size())
        return std::nullopt;

    // The offsets in e were measured in text, so each edit must lie behind those still to be used.
    QString out = text;
    qsizetype insert_at = e.root_end;
    if (QStringView(out).mid(insert_at).startsWith(u"/>")) {
        // An empty <actions/> becomes a start tag, a line break and an end tag. The 2 skips the >
        // and the line break, so the insertion lands just before </actions>.
        out.replace(insert_at, 2, QStringLiteral(">\n</actions>"));
        insert_at += 2;
    }
    // Insert first (it lies after every action), then remove from the back.
    out.insert(insert_at, actions_xml);
    for (qsizetype k = e.children.size() - 1; k >= 0; --k) {
        // Another element that carries a matching unique-id is left in place.
        if (!ours[k] || e.children[k].name != QLatin1String("action"))
            continue;
        qsizetype begin = e.children[k].begin;
        const qsizetype end = e.children[k].end;
        // The indentation and line break before the element go with it.
        while (begin > 0 && (out[begin - 1] == QLatin1Char(' ') || out[begin - 1] == QLatin1Char('\t')))
            --begin;
        if (begin > 0 && out[begin - 1] == QLatin1Char('\n'))
            --begin;
        out.remove(begin, end - begin);
    }
    return out;
}

QString empty_uca_file()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n");
}

Owner text_file_owner(const QString &path, const QString &marker)
{
    QFile f(path);
    if (!f.exists())
        return Owner::Missing;
    // A file that exists but cannot be read is treated as someone else's, since its marker cannot
    // be confirmed.
    if (!f.open(QIODevice::ReadOnly))
        return Owner::Theirs;
    return QString::fromUtf8(f.readAll()).contains(marker) ? Owner::Ours : Owner::Theirs;
}

bool refresh_database(const QString &tool, const QString &folder)
{
    // A tool that is not installed gives false without starting anything.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return false;
    QProcess p;
    p.setProgram(program);
    p.setArguments({folder});
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    // Blocks for up to 60 seconds. A failed start, a timeout, a crash and a nonzero exit code all
    // give false; after a timeout the destructor of p kills the tool.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace platform::freedesktop
