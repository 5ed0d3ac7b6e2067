/*
 * Gathers status lines and writes them to the text widget in one append when the pacer calls back.
 * Clearing also drops the waiting lines and the pending call, so old lines cannot reappear.
 */
#include "app/status_memo_view.h"

#include "dialogs/pacer.h"

#include <QPlainTextEdit>

namespace app {

StatusMemoView::StatusMemoView(QPlainTextEdit *memo)
    : QObject(memo), memo_(memo), pacer_(new settings::Pacer(settings::kPaceInterval, [this] { append_waiting(); }, this))
{
}

void StatusMemoView::add(const QString &line)
{
    waiting_.append(line);
    pacer_->request();
}

void StatusMemoView::clear()
{
    waiting_.clear();
    pacer_->drop();
    memo_->clear();
}

QString StatusMemoView::text()
{
    pacer_->flush();
    return memo_->toPlainText();
}

void StatusMemoView::append_waiting()
{
    if (waiting_.isEmpty())
        return;
    // An empty document still counts one paragraph separator, hence the minus 1.
    const MemoAppend a = status_memo_append(memo_->document()->characterCount() - 1, waiting_, capacity_);
    waiting_.clear();
    if (a.clear)
        memo_->clear();
    if (!a.lines.isEmpty())
        memo_->appendPlainText(a.lines.join(QLatin1Char('\n')));
}

}  // namespace app
