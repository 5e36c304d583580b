#include "widgets/chat/chat_message_list.h"

#include "widgets/chat/chat_message_item.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace {
const QMargins kMargins(12, 10, 12, 10);
constexpr int kSpacing = 4;
constexpr int kEstimatedHeight = 72;
// Views are kept this far beyond the visible part, at least.
constexpr int kMinOverscan = 600;
// Placing may change the scroll range, which moves the view and asks for placing again.
constexpr int kMaxPlacings = 4;
// A view this close to the end counts as at the end.
constexpr int kNearEnd = 4;

int measure(ChatMessageItem* item, int width) {
  item->ensurePolished();
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}
}  // namespace

ChatMessageList::ChatMessageList(QWidget* parent) : QScrollArea(parent), _content(new QWidget) {
  setObjectName(QStringLiteral("messageScroller"));
  _content->setObjectName(QStringLiteral("messageList"));
  setWidget(_content);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Heights settle as views are built and measured: the place the list chose is kept meanwhile.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ChatMessageList::keepFollowedInView);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (!_scrolling) noteMove(value);
    placeItems();
  });
}

void ChatMessageList::noteMove(int value) {
  if (value >= verticalScrollBar()->maximum() - kNearEnd) {
    // Back at the end: it follows new messages again.
    _followed = -1;
    _holdPlace = true;
    _followNew = true;
    return;
  }
  _holdPlace = false;
  // Reading further down the followed message still follows; reading above it does not.
  _followNew = value >= followedValue() - kNearEnd;
}

int ChatMessageList::topOf(int index) const {
  int y = kMargins.top();
  for (int i = 0; i < index; ++i) y += heightOf(i) + kSpacing;
  return y;
}

int ChatMessageList::followedValue() const {
  const int end = verticalScrollBar()->maximum();
  if (_followed < 0 || _followed >= _messages.size()) return end;
  return std::min(end, topOf(_followed) - kMargins.top());
}

void ChatMessageList::keepFollowedInView() {
  if (!_holdPlace) return;
  _scrolling = true;
  verticalScrollBar()->setValue(followedValue());
  _scrolling = false;
}

void ChatMessageList::setMessages(const QList<ChatMessage>& messages, bool isDark) {
  bool prefixHolds = isDark == _isDark && _messages.size() <= messages.size();
  for (qsizetype i = 0; prefixHolds && i < _messages.size(); ++i) prefixHolds = _messages[i].id == messages[i].id;
  if (!prefixHolds) {
    dropAll();
    _messages.clear();
    _heights.clear();
    _isDark = isDark;
  }
  // A message rewritten under its own id (the greeting after a switch of establishment, an offer
  // taken up) is built anew.
  for (int i = 0; i < _messages.size(); ++i) {
    if (_messages[i].text == messages[i].text && _messages[i].retried == messages[i].retried) continue;
    if (ChatMessageItem* item = _built.take(i)) {
      item->hide();
      item->deleteLater();
    }
    _heights[i] = -1;
  }
  if (_messages.isEmpty()) _followNew = true;
  if (messages.size() > _messages.size() && _followNew) {
    _followed = int(messages.size()) - 1;
    _holdPlace = true;
  }
  _heights.resize(messages.size(), -1);
  _messages = messages;
  placeItems();
  keepFollowedInView();
}

int ChatMessageList::heightOf(int index) const { return _heights[index] < 0 ? kEstimatedHeight : _heights[index]; }

void ChatMessageList::dropAll() {
  for (ChatMessageItem* item : std::as_const(_built)) {
    // Later: the item's own button may be what led here.
    item->hide();
    item->deleteLater();
  }
  _built.clear();
}

void ChatMessageList::placeItems() {
  if (_placing) {
    _placeAgain = true;
    return;
  }
  _placing = true;
  for (int round = 0; round < kMaxPlacings; ++round) {
    _placeAgain = false;
    const int width = std::max(1, viewport()->width() - kMargins.left() - kMargins.right());
    if (width != _measuredWidth) {
      _measuredWidth = width;
      std::fill(_heights.begin(), _heights.end(), -1);
    }
    const int overscan = std::max(kMinOverscan, viewport()->height());
    const int top = verticalScrollBar()->value() - overscan;
    const int bottom = verticalScrollBar()->value() + viewport()->height() + overscan;

    // A view is measured when it is built; the views below it are placed by the measured height.
    QHash<int, ChatMessageItem*> inView;
    int y = kMargins.top();
    for (int i = 0; i < _messages.size() && y < bottom; ++i) {
      if (y + heightOf(i) > top) {
        ChatMessageItem* item = _built.take(i);
        if (!item) {
          item = new ChatMessageItem(_messages[i], _isDark, _content);
          item->installEventFilter(this);
          connect(item, &ChatMessageItem::retryAsked, this, &ChatMessageList::retryAsked);
        }
        inView.insert(i, item);
        if (_heights[i] < 0) _heights[i] = measure(item, width);
      }
      y += heightOf(i) + kSpacing;
    }
    dropAll();
    _built = inView;

    y = kMargins.top();
    for (int i = 0; i < _messages.size(); ++i) {
      if (ChatMessageItem* item = _built.value(i)) {
        item->setGeometry(kMargins.left(), y, width, _heights[i]);
        item->show();
      }
      y += heightOf(i) + kSpacing;
    }
    _content->setMinimumHeight(_messages.isEmpty() ? 0 : y - kSpacing + kMargins.bottom());
    if (!_placeAgain) break;
  }
  _placing = false;
}

bool ChatMessageList::eventFilter(QObject* watched, QEvent* event) {
  // A view whose content changed (a longer text shown) takes its new height.
  if (event->type() == QEvent::LayoutRequest) {
    for (auto it = _built.cbegin(); it != _built.cend(); ++it) {
      if (it.value() != watched) continue;
      const int height = measure(it.value(), _measuredWidth);
      if (height != _heights[it.key()]) {
        _heights[it.key()] = height;
        placeItems();
      }
      break;
    }
  }
  return QScrollArea::eventFilter(watched, event);
}

bool ChatMessageList::viewportEvent(QEvent* event) {
  const bool handled = QScrollArea::viewportEvent(event);
  if (event->type() == QEvent::Resize) placeItems();
  return handled;
}
