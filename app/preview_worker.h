#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/icon_project.h"
#include "engine/platform_views.h"

class TObject;

// Draws the Platforms page's previews on a thread of its own, so the window never waits for
// them. The worker loads its own copies of the project's sources (the wells' controls are
// drawn on the window's thread alone) and keeps them while their files stay the same. A new
// request replaces one not yet begun and stops one being drawn: the latest wins.
// Each view comes twice: first drawn from proxies (a bitmap reduced to about twice the
// preview's side), its caption from that drawing, then its caption again from MaskCut on the
// full sources, the figure vantelo-export reports.
class TPreviewWorker {
 public:
  // Called on `receiver`'s thread with each view's preview and the caption under it, or with
  // the caption alone (no preview) when the full sources' figure comes. An empty preview with
  // an empty caption when the project has no icon; with a message when the view failed.
  using TShow = std::function<void(
      TPlatformView view, const std::optional<TPlatformPreview>& preview, const QString& caption)>;
  TPreviewWorker(QObject* receiver, TShow show);
  ~TPreviewWorker();
  TPreviewWorker(const TPreviewWorker&) = delete;
  TPreviewWorker& operator=(const TPreviewWorker&) = delete;

  void Request(const TIconProject& project, int side);
  // Waits until every request so far is drawn (for the tests and the benchmark).
  void WaitUntilIdle();

 private:
  struct TRequest {
    TIconProject Project;
    int Side = 0;
  };
  struct TLoaded {
    QString Stamp;  // the file's size and time when loaded
    std::unique_ptr<TObject> Full;
    std::unique_ptr<TObject> Proxy;  // a bitmap's reduced copy; null for a control
  };

  void Run();
  void Draw(const TRequest& request);
  // The source at `path` (full or proxy), loaded once while its file stays the same; null for
  // no path or a file that no longer loads.
  TObject* Source(const QString& path, int side, bool proxy);
  bool Superseded();
  void Post(TPlatformView view, const std::optional<TPlatformPreview>& preview,
            const QString& caption);

  QPointer<QObject> FReceiver;
  TShow FShow;
  std::map<QString, TLoaded> FLoaded;  // the worker thread's alone

  std::mutex FLock;
  std::condition_variable FChanged;
  std::optional<TRequest> FPending;
  bool FBusy = false;
  bool FStop = false;
  std::thread FThread;
};
