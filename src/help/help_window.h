#pragma once

// The program's help window: the pages of the help collection with their
// contents, index and full-text search, back and forward, and links
// between pages. The collection is read from a private working copy in
// the user's cache folder, where its search index is kept too. It is
// built into the help module (help_module.h), which links Qt Help.

// Qt Help's own header: only what links the help module (and with it Qt
// Help) builds with this one; the program reaches the window through
// help_module.h.
#include <QHelpEngine>
#include <QString>
#include <QTextBrowser>
#include <QWidget>

class QAction;
class QLineEdit;
class QTabWidget;
class QToolBar;

namespace settings {

// Copies the shipped collection and the help file it registers into
// folder (when they are missing there or differ) and returns the copy of
// the collection; empty when the shipped files are missing or cannot be
// copied.
QString help_working_copy(const QString &shipped_collection, const QString &folder);
// The folder of the working copy: "morvane/help" in the user's cache folder.
QString help_working_folder();

// The page view: reads the pages out of the help engine and hands links
// that leave the collection to the desktop.
class HelpPageView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpPageView(QWidget *parent = nullptr);
    void set_engine(QHelpEngine *engine) { engine_ = engine; }
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QHelpEngine *engine_ = nullptr;
};

}  // namespace settings

class Thelp_frm : public QWidget {
    Q_OBJECT
public:
    explicit Thelp_frm(QWidget *parent = nullptr);
    ~Thelp_frm() override;

    // Opens a collection file, once per window; false when it cannot be
    // read, holds no pages, or another one is open already.
    bool open(const QString &collection_file);
    QString collection() const;
    // Shows a page ("encrypt.html", "options-advanced.html#threads");
    // false when the collection has no such page.
    bool show_page(const QString &page);
    // Whether the collection holds the page (the part before "#").
    bool has_page(const QString &page) const;
    // The bytes of a page (the part before "#"); empty when it has none.
    QByteArray page_data(const QString &page) const;
    // Every HTML page of the collection.
    QStringList pages() const;
    // The page shown, relative to the collection's folder, with its anchor.
    QString current_page() const;
    // Runs a full-text search as typed in the Search tab; the results
    // show there once the index is ready.
    void search(const QString &words);
    // The pages a finished search found.
    QStringList search_results() const;

signals:
    void search_done(int hits);

private:
    QToolBar *tool_bar = nullptr;
    QAction *back_act = nullptr;
    QAction *forward_act = nullptr;
    QAction *home_act = nullptr;
    QTabWidget *tabs = nullptr;
    QLineEdit *index_filter = nullptr;
    settings::HelpPageView *page_view = nullptr;

    void build_engine_widgets();
    void run_pending_search();

    QHelpEngine *engine_ = nullptr;
    QString collection_;
    QString pending_search_;
    bool indexing_ = false;
};
