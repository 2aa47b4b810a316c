/*
 * Turns the data source's and delegate's answers into cached row positions, and keeps cells only
 * for the rows that meet the bounds. Changing either object marks the cache stale and asks for
 * layout; layoutSubviews then runs ensureData before placeRows, which reads the cached tops and
 * heights. Cells move between the visible map and per-identifier pools, from which the data source
 * can dequeue them. Single-finger taps pass from the touch handlers to tapAtPoint, which finds the
 * row and consults the delegate around the change of selection.
 */
#include <UI/TableView.h>
#include <UI/Touch.h>
#include <cmath>
#include <algorithm>

namespace ui {

namespace {
// Caps the number of sections and, separately, the rows of each section.
constexpr int64_t kMaxRows = 1'000'000;   // a data source answering more is cut off here
}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), m_style(style)
{
    setCrownInputScrollDirection(CrownScrollDirection::Vertical);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> ds)
{
    m_dataSource = std::move(ds);
    m_dataLoaded = false;
    setNeedsLayout();
}

void TableView::setTableDelegate(std::shared_ptr<TableViewDelegate> delegate)
{
    m_tableDelegate = delegate;
    setDelegate(delegate);
    // Row and header heights come from the delegate, so the cached geometry is stale once it
    // changes.
    m_dataLoaded = false;
    setNeedsLayout();
}

void TableView::setAllowsSelection(bool on)
{
    m_allowsSelection = on;
    if (!on && m_selected)
        deselectRowAtIndexPath(*m_selected, false);
}

void TableView::registerCell(const std::string& identifier, CellFactory factory)
{
    m_factories[identifier] = std::move(factory);
}

// The most recently pooled cell is handed out first. A cell returns to the pool named by its own
// reuseIdentifier, so a factory must build it with the identifier it was given, or later requests
// will not find it.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    auto& pool = m_pool[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    // An identifier can be registered with an empty function, which would throw if called.
    if (auto it = m_factories.find(identifier); it != m_factories.end() && it->second)
        return it->second(identifier);
    return nullptr;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath&)
{
    // The index path plays no part in the choice of cell.
    return dequeueReusableCell(identifier);
}

// Cells are pooled before placeRows runs, so the data source can dequeue them again for the new
// rows. Headers have no pool: they are dropped and requested anew.
void TableView::reloadData()
{
    m_dataLoaded = false;
    for (auto& [path, cell] : m_visible) {
        cell->removeFromSuperview();
        m_pool[cell->reuseIdentifier()].push_back(cell);
    }
    m_visible.clear();
    for (auto& [section, header] : m_headers)
        header->removeFromSuperview();
    m_headers.clear();
    ensureData();
    // The selection is kept by position, not by content. Row 4 survives if its section still has
    // at least 5 rows; with 4 rows it is dropped, without a delegate call. This comes before
    // placeRows, which marks cells from m_selected.
    if (m_selected && (m_selected->section >= numberOfSections() || m_selected->row >= numberOfRowsInSection(m_selected->section)))
        m_selected.reset();
    placeRows();
}

void TableView::ensureData()
{
    if (m_dataLoaded)
        return;
    // Set before the callbacks, so one that leads back here returns at once instead of starting a
    // second load.
    m_dataLoaded = true;
    m_rows.clear();
    m_rowTops.clear();
    m_rowHeights.clear();
    m_headerHeights.clear();
    auto ds = dataSource();
    if (!ds)
        return setContentSize({bounds().width(), 0});
    auto delegate = tableDelegate();
    // Negative counts become 0.
    int64_t sections = std::clamp<int64_t>(ds->numberOfSectionsInTableView(*this), 0, kMaxRows);
    double y = 0;
    for (int64_t s = 0; s < sections; ++s) {
        int64_t rows = std::clamp<int64_t>(ds->tableViewNumberOfRowsInSection(*this, s), 0, kMaxRows);
        // Without a delegate, or with a negative answer, the section has no header space. For rows
        // a negative answer means m_rowHeight instead, while 0 is kept as a real height.
        double header = delegate ? delegate->tableViewHeightForHeaderInSection(*this, s) : -1;
        if (header < 0)
            header = 0;
        m_headerHeights.push_back(header);
        y += header;
        std::vector<double> tops, heights;
        for (int64_t r = 0; r < rows; ++r) {
            double h = delegate ? delegate->tableViewHeightForRowAtIndexPath(*this, {s, r}) : -1;
            if (h < 0)
                h = m_rowHeight;
            // Tops run on through all sections. With a 30-point header and two 44-point rows, the
            // tops are 30 and 74, and the next section starts at 118.
            tops.push_back(y);
            heights.push_back(h);
            y += h;
        }
        m_rows.push_back(rows);
        m_rowTops.push_back(std::move(tops));
        m_rowHeights.push_back(std::move(heights));
    }
    setContentSize({bounds().width(), y});
}

int64_t TableView::numberOfRowsInSection(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_rows[static_cast<size_t>(section)];
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) const
{
    // Paths can outlast the data they came from: placeRows passes those of cells placed before a
    // reload of the geometry, so the indexes are checked before the vectors are read.
    if (p.section < 0 || p.section >= numberOfSections() || p.row < 0 || p.row >= numberOfRowsInSection(p.section))
        return {};
    auto s = static_cast<size_t>(p.section), r = static_cast<size_t>(p.row);
    return {0, m_rowTops[s][r], bounds().width(), m_rowHeights[s][r]};
}

// Each row owns its top edge but not its bottom one: with rows at 30 and 74, y = 74 belongs to the
// second. Points on a header or past the last row match nothing.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(const Point& point) const
{
    for (size_t s = 0; s < m_rowTops.size(); ++s)
        for (size_t r = 0; r < m_rowTops[s].size(); ++r)
            if (point.y >= m_rowTops[s][r] && point.y < m_rowTops[s][r] + m_rowHeights[s][r] && point.x >= 0 &&
                point.x < bounds().width())
                return IndexPath{static_cast<int64_t>(s), static_cast<int64_t>(r)};
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path) const
{
    auto it = m_visible.find(path);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (const auto& [path, cell] : m_visible)
        out.push_back(cell);
    return out;
}

void TableView::placeRows()
{
    auto ds = dataSource();
    // Row rectangles are in content coordinates, and the bounds serve directly as the window onto
    // them.
    Rect visible = bounds();
    // Rows that left the view go back to their pools.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!rectForRowAtIndexPath(it->first).intersects(visible)) {
            it->second->removeFromSuperview();
            m_pool[it->second->reuseIdentifier()].push_back(it->second);
            // erase returns the next entry, which keeps the loop valid while it removes.
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    if (!ds)
        return;
    auto delegate = tableDelegate();
    for (size_t s = 0; s < m_rows.size(); ++s) {
        auto section = static_cast<int64_t>(s);
        double headerHeight = m_headerHeights[s];
        // A header is requested once, whether or not its section is in view, and kept until
        // reloadData. If the delegate gives no view, it is asked again on the next pass.
        if (headerHeight > 0 && delegate && !m_headers.count(section)) {
            if (auto header = delegate->tableViewViewForHeaderInSection(*this, section)) {
                double top = m_rowTops[s].empty() ? 0 : m_rowTops[s][0] - headerHeight;
                header->setFrame({0, top, bounds().width(), headerHeight});
                addSubview(header);
                m_headers[section] = header;
            }
        }
        for (size_t r = 0; r < m_rowTops[s].size(); ++r) {
            IndexPath path{section, static_cast<int64_t>(r)};
            Rect rowRect = rectForRowAtIndexPath(path);
            if (!rowRect.intersects(visible))
                continue;
            auto cell = cellForRowAtIndexPath(path);
            // A row still in view keeps its cell, so the data source is asked only for rows that
            // have none.
            if (!cell) {
                cell = ds->tableViewCellForRowAtIndexPath(*this, path);
                if (!cell)
                    continue;   // a data source that gives no cell leaves the row empty
                m_visible[path] = cell;
                addSubview(cell);
            }
            // Repeated on each pass, so a recycled cell gets its new row's place and selection
            // mark. An empty m_selected compares unequal to any path.
            cell->setFrame(rowRect);
            cell->setSelected(m_selected == path, false);
        }
    }
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    ensureData();
    placeRows();
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated)
{
    if (m_selected)
        if (auto cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(false, animated);
    // With selection turned off, the old row is still cleared and nothing replaces it. A selected
    // row out of view has no cell to mark here; placeRows marks it when it appears.
    m_selected = m_allowsSelection ? path : std::nullopt;
    if (m_selected)
        if (auto cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated)
{
    // Asking to deselect a row that is not the selected one changes nothing.
    if (m_selected != path)
        return;
    if (auto cell = cellForRowAtIndexPath(path))
        cell->setSelected(false, animated);
    m_selected.reset();
}

// The delegate hears in a fixed order: will-select, which may swap or veto the row, then
// did-deselect for the old row, then did-select for the final one.
void TableView::tapAtPoint(const Point& point)
{
    if (!m_allowsSelection)
        return;
    auto path = indexPathForRowAtPoint(point);
    if (!path)
        return;
    // The table holds its delegate weakly; this local reference keeps it alive through the
    // callbacks.
    auto delegate = tableDelegate();
    if (delegate)
        path = delegate->tableViewWillSelectRowAtIndexPath(*this, *path);
    if (!path)
        return;
    // Tapping the row that is already selected skips the deselection but still reports did-select.
    if (m_selected && m_selected != path) {
        // Copied because deselectRowAtIndexPath resets m_selected, and the delegate is told the
        // old path afterwards.
        IndexPath old = *m_selected;
        deselectRowAtIndexPath(old, false);
        if (delegate)
            delegate->tableViewDidDeselectRowAtIndexPath(*this, old);
    }
    selectRowAtIndexPath(path, false);
    if (delegate)
        delegate->tableViewDidSelectRowAtIndexPath(*this, *path);
}

void TableView::touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    // Several fingers landing together leave no start point, so their lift cannot count as a tap.
    m_touchStart = touches.size() == 1 ? std::optional<Point>(touches[0]->locationInView(this)) : std::nullopt;
    ScrollView::touchesBegan(touches, event);
}

void TableView::touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    auto start = m_touchStart;
    m_touchStart.reset();
    ScrollView::touchesEnded(touches, event);
    if (!start || touches.size() != 1)
        return;
    Point end = touches[0]->locationInView(this);
    // A drag scrolls; only a finger that stayed within a few points is a tap.
    if (std::abs(end.x - start->x) <= 10 && std::abs(end.y - start->y) <= 10)
        tapAtPoint(end);
}

}
