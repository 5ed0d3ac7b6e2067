/*
 * Shows the help collection in a window with contents, index and search tabs beside a page view.
 * The caller first gets a copy of the collection from help_working_copy, then passes it to open(),
 * which creates the engine, fills the tabs and starts the reading and indexing; until then the
 * page functions find nothing. Links from the tabs go to page_view, which fetches its pages from
 * the engine, and its sourceChanged signal brings the contents tree back in step. A search asked
 * for while the index is being built waits in pending_search_ until indexing_ is cleared.
 */
#include "help/help_window.h"

#include "help/help_pages.h"
#include "looks/key_preview.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QUuid>
#include <QVBoxLayout>

namespace settings {

namespace {

// Whether copy holds the same bytes as shipped, judged by size and time.
bool same_file(const QFileInfo &shipped, const QFileInfo &copy)
{
    // Compares no content. It relies on copy_into_place giving the copy the modification time of
    // the shipped file.
    return copy.isFile() && copy.size() == shipped.size()
           && copy.lastModified() == shipped.lastModified();
}

// Copies from into to under a temporary name and renames it into place,
// keeping from's modification time; false on any failure.
bool copy_into_place(const QString &from, const QString &to)
{
    // The random part keeps two programs that copy at once from writing to the same temporary
    // file. It lies in the target's folder, so the rename stays within one folder.
    const QString part = to + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::copy(from, part))
        return false;
    QFile f(part);
    // A file time can be set only on an open file. ReadWrite leaves the copied content in place,
    // where WriteOnly alone would empty it.
    bool ok = f.open(QIODevice::ReadWrite)
              && f.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
    f.close();
    if (ok) {
        // QFile::rename does not replace an existing file, so the old copy has to go first.
        QFile::remove(to);
        ok = QFile::rename(part, to);
    }
    if (!ok)
        QFile::remove(part);
    return ok;
}

// The page part of a collection address, relative to the pages' folder.
QString page_of_url(const QUrl &url)
{
    const QString prefix = QLatin1Char('/') + QLatin1String(kHelpFolder) + QLatin1Char('/');
    QString path = url.path();
    if (path.startsWith(prefix))
        path = path.mid(prefix.size());
    else if (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    if (url.hasFragment())
        path += QLatin1Char('#') + url.fragment();
    return path;
}

}  // namespace

QString help_working_folder()
{
    // The generic cache location does not depend on the application's name, so every caller
    // arrives at the same folder.
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/morvane/help");
}

// Returns the path of the copied collection, or an empty string when a shipped file is missing or
// a step of the copying fails. Files that still match are left as they are, together with their
// search index.
QString help_working_copy(const QString &shipped_collection, const QString &folder)
{
    const QFileInfo collection(shipped_collection);
    const QFileInfo documentation(collection.absolutePath() + QLatin1Char('/') + QLatin1String(kHelpDocumentation));
    if (!collection.isFile() || !documentation.isFile())
        return {};
    if (!QDir().mkpath(folder))
        return {};
    // A folder needs the execute right to be entered, so the owner gets all three rights and
    // others none.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString copy_collection = folder + QLatin1Char('/') + collection.fileName();
    const QString copy_documentation = folder + QLatin1Char('/') + documentation.fileName();
    // Both files must match. If one was replaced and copying the other failed, the pair still
    // counts as stale and the next call copies both again.
    const bool fresh = same_file(collection, QFileInfo(copy_collection))
                       && same_file(documentation, QFileInfo(copy_documentation));
    if (!fresh) {
        // A new help file wants a new search index.
        QDir(folder + QStringLiteral("/.") + collection.completeBaseName()).removeRecursively();
        if (!copy_into_place(documentation.absoluteFilePath(), copy_documentation)
            || !copy_into_place(collection.absoluteFilePath(), copy_collection))
            return {};
    }
    return copy_collection;
}

HelpPageView::HelpPageView(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("page_view"));
}

QVariant HelpPageView::loadResource(int type, const QUrl &name)
{
    // Addresses of the collection are answered from the engine, as QTextBrowser cannot read them
    // itself. Without an engine they fall through to the base class.
    if (engine_ != nullptr && name.scheme() == QLatin1String("qthelp"))
        return engine_->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

}  // namespace settings

namespace {

// Links that leave the collection (mail, web) open on the desktop.
class LinkView : public settings::HelpPageView {
public:
    using HelpPageView::HelpPageView;

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override
    {
        // A relative link is completed from the current page: "logs.html" on ".../doc/index.html"
        // becomes ".../doc/logs.html". It must happen before the scheme test, since a relative
        // link has no scheme and would be sent to the desktop.
        const QUrl url = source().isValid() ? source().resolved(name) : name;
        if (url.scheme() != QLatin1String("qthelp")) {
            QDesktopServices::openUrl(url);
            return;
        }
        HelpPageView::doSetSource(url, type);
    }
};

}  // namespace

// Builds only what needs no engine. The tabs stay empty until open() succeeds, because their
// widgets belong to the engine.
Thelp_frm::Thelp_frm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("help_frm"));
    setWindowTitle(QStringLiteral("Morvane Help"));
    resize(920, 620);

    tool_bar = new QToolBar(this);
    tool_bar->setObjectName(QStringLiteral("tool_bar"));
    tool_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_act = tool_bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("&Back"));
    back_act->setObjectName(QStringLiteral("back_act"));
    back_act->setShortcut(QKeySequence::Back);
    // Nothing has been visited yet; the backwardAvailable and forwardAvailable signals switch the
    // two actions from here on.
    back_act->setEnabled(false);
    forward_act = tool_bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("&Forward"));
    forward_act->setObjectName(QStringLiteral("forward_act"));
    forward_act->setShortcut(QKeySequence::Forward);
    forward_act->setEnabled(false);
    home_act = tool_bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("&Contents"));
    home_act->setObjectName(QStringLiteral("home_act"));
    home_act->setToolTip(QStringLiteral("Show the first page of the help."));

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    page_view = new LinkView(this);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(tabs);
    splitter->addWidget(page_view);
    // Extra width goes to the page, while the tabs keep about their 300 pixels. The two start
    // sizes add up to the window's width of 920.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 620});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tool_bar);
    layout->addWidget(splitter, 1);

    connect(back_act, &QAction::triggered, page_view, &QTextBrowser::backward);
    connect(forward_act, &QAction::triggered, page_view, &QTextBrowser::forward);
    connect(home_act, &QAction::triggered, this,
            [this] { show_page(QString::fromLatin1(settings::kHelpFirstPage)); });
    connect(page_view, &QTextBrowser::backwardAvailable, back_act, &QAction::setEnabled);
    connect(page_view, &QTextBrowser::forwardAvailable, forward_act, &QAction::setEnabled);
    connect(page_view, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) {
        if (engine_ == nullptr)
            return;
        // Looked up without the fragment, so moving to an anchor keeps the page's row selected. A
        // page missing from the tree leaves the selection alone.
        const QModelIndex at = engine_->contentWidget()->indexOf(url.adjusted(QUrl::RemoveFragment));
        if (at.isValid())
            engine_->contentWidget()->setCurrentIndex(at);
    });
    settings::close_on_escape(this);
}

Thelp_frm::~Thelp_frm()
{
    // The engine's widgets go before the engine and its models.
    if (engine_ != nullptr) {
        engine_->searchEngine()->cancelIndexing();
        engine_->searchEngine()->cancelSearching();
    }
    // Adding the engine's widgets to the tabs made them children of the tabs, so this frees them
    // now. The engine is a child of the window and goes later, in the base class destructor.
    delete tabs;
    tabs = nullptr;
    // The view outlives this body as a child of the window and must not keep a pointer to an
    // engine that may be freed before it.
    page_view->set_engine(nullptr);
}

void Thelp_frm::build_engine_widgets()
{
    QHelpContentWidget *contents = engine_->contentWidget();
    contents->setObjectName(QStringLiteral("contents"));
    contents->setHeaderHidden(true);
    tabs->addTab(contents, QStringLiteral("Contents"));
    // The tree is filled some time after open(), often with a page already shown, so the row that
    // sourceChanged could not find then is selected here.
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents, [this, contents] {
        contents->expandToDepth(1);
        const QModelIndex at = contents->indexOf(page_view->source().adjusted(QUrl::RemoveFragment));
        if (at.isValid())
            contents->setCurrentIndex(at);
    });
    connect(contents, &QHelpContentWidget::linkActivated, page_view,
            [this](const QUrl &url) { page_view->setSource(url); });

    auto *index_page = new QWidget;
    auto *il = new QVBoxLayout(index_page);
    il->setContentsMargins(4, 4, 4, 4);
    il->addWidget(new QLabel(QStringLiteral("&Look for:"), index_page));
    index_filter = new QLineEdit(index_page);
    index_filter->setObjectName(QStringLiteral("index_filter"));
    // Takes the label as the layout's first item, so nothing may be added before it. The buddy
    // makes the "&L" shortcut move to the input field.
    static_cast<QLabel *>(il->itemAt(0)->widget())->setBuddy(index_filter);
    il->addWidget(index_filter);
    QHelpIndexWidget *index = engine_->indexWidget();
    index->setObjectName(QStringLiteral("index"));
    il->addWidget(index, 1);
    tabs->addTab(index_page, QStringLiteral("Index"));
    connect(index_filter, &QLineEdit::textChanged, index, [index](const QString &text) { index->filterIndices(text); });
    connect(index_filter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, page_view,
            [this](const QHelpLink &link, const QString &) { page_view->setSource(link.url); });
    // Sent when a keyword leads to several pages; the first one is opened without asking.
    connect(index, &QHelpIndexWidget::documentsActivated, page_view,
            [this](const QList<QHelpLink> &links, const QString &) {
                if (!links.isEmpty())
                    page_view->setSource(links.first().url);
            });

    QHelpSearchEngine *search_engine = engine_->searchEngine();
    auto *search_page = new QWidget;
    auto *sl = new QVBoxLayout(search_page);
    sl->setContentsMargins(4, 4, 4, 4);
    QHelpSearchQueryWidget *query = search_engine->queryWidget();
    query->setObjectName(QStringLiteral("search_query"));
    QHelpSearchResultWidget *results = search_engine->resultWidget();
    results->setObjectName(QStringLiteral("search_results"));
    sl->addWidget(query);
    sl->addWidget(results, 1);
    tabs->addTab(search_page, QStringLiteral("Search"));
    // Goes through search() and not straight to the engine, so that a query typed during indexing
    // is held back.
    connect(query, &QHelpSearchQueryWidget::search, this, [this, query] { search(query->searchInput()); });
    connect(results, &QHelpSearchResultWidget::requestShowLink, page_view,
            [this](const QUrl &url) { page_view->setSource(url); });
    connect(search_engine, &QHelpSearchEngine::indexingFinished, this, [this] {
        indexing_ = false;
        run_pending_search();
    });
    connect(search_engine, &QHelpSearchEngine::searchingFinished, this, &Thelp_frm::search_done);
    // Set before the indexing is scheduled, so no search can slip in between and run on an
    // unfinished index.
    indexing_ = true;
    search_engine->scheduleIndexDocumentation();
}

bool Thelp_frm::open(const QString &collection_file)
{
    // A window keeps one collection for life: opening the same file again succeeds without a
    // second set of tabs, and another file is refused.
    if (engine_ != nullptr)
        return collection_ == collection_file;
    if (!QFileInfo(collection_file).isFile())
        return false;
    auto *engine = new QHelpEngine(collection_file, this);
    // The first page must exist, as it is what the Contents action shows and what the caller falls
    // back on. On failure engine_ stays null, so open() may be tried again.
    if (!engine->setupData() || engine->registeredDocumentations().isEmpty()
        || !engine->findFile(QUrl(settings::help_url(QString::fromLatin1(settings::kHelpFirstPage)))).isValid()) {
        delete engine;
        return false;
    }
    engine_ = engine;
    page_view->set_engine(engine);
    // Needs engine_ to be set, and must come before createContents so that contentsCreated finds
    // its handler connected.
    build_engine_widgets();
    // The contents and the index are read on threads of their own.
    engine_->contentModel()->createContents(QString());
    engine_->indexModel()->createIndex(QString());
    collection_ = collection_file;
    return true;
}

QString Thelp_frm::collection() const
{
    return collection_;
}

QByteArray Thelp_frm::page_data(const QString &page) const
{
    if (engine_ == nullptr)
        return {};
    // The engine knows files, not anchors, so "logs.html#progress" is looked up as "logs.html". An
    // anchor that does not exist is therefore not noticed here.
    const QUrl url = QUrl(settings::help_url(page)).adjusted(QUrl::RemoveFragment);
    if (!engine_->findFile(url).isValid())
        return {};
    return engine_->fileData(url);
}

bool Thelp_frm::has_page(const QString &page) const
{
    // A page that is in the collection but has no content counts as missing.
    return !page_data(page).isEmpty();
}

QStringList Thelp_frm::pages() const
{
    QStringList names;
    if (engine_ == nullptr)
        return names;
    for (const QUrl &url : engine_->files(QLatin1String(settings::kHelpNamespace), QString(), QStringLiteral("html")))
        names << settings::page_of_url(url);
    return names;
}

bool Thelp_frm::show_page(const QString &page)
{
    // A missing page leaves the view as it was, and the false lets the caller choose another page.
    if (!has_page(page))
        return false;
    page_view->setSource(QUrl(settings::help_url(page)));
    return true;
}

QString Thelp_frm::current_page() const
{
    return settings::page_of_url(page_view->source());
}

void Thelp_frm::search(const QString &words)
{
    if (engine_ == nullptr)
        return;
    // A search from the query widget already carries these words; only one from elsewhere has to
    // fill the input.
    if (engine_->searchEngine()->queryWidget()->searchInput() != words)
        engine_->searchEngine()->queryWidget()->setSearchInput(words);
    // Number 2 is the Search tab, from the order of the addTab calls: Contents 0, Index 1, Search
    // 2.
    tabs->setCurrentIndex(2);
    // Just one search is kept, so a newer one replaces a waiting one. Empty words open the tab but
    // start nothing.
    pending_search_ = words;
    if (!indexing_)
        run_pending_search();
}

void Thelp_frm::run_pending_search()
{
    if (engine_ == nullptr || pending_search_.isEmpty())
        return;
    const QString words = pending_search_;
    // Cleared before the search starts, so a later indexingFinished does not run the same words
    // again.
    pending_search_.clear();
    engine_->searchEngine()->search(words);
}

QStringList Thelp_frm::search_results() const
{
    QStringList pages;
    if (engine_ == nullptr)
        return pages;
    QHelpSearchEngine *s = engine_->searchEngine();
    // The range runs from 0 up to the count, so it takes in every hit the engine holds at this
    // moment.
    for (const QHelpSearchResult &r : s->searchResults(0, s->searchResultCount()))
        pages << settings::page_of_url(r.url());
    return pages;
}
