#include "app/preview_worker.h"

#include <QFileInfo>
#include <QMetaObject>

#include "engine/icon_bundle.h"
#include "engine/icon_layers.h"
#include "engine/target_exporter.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "vector/source_file.h"

namespace {

// A bitmap's proxy is about twice the preview's side: enough for the sharpest view, small
// enough that a slider move redraws every view at once.
constexpr int kProxyScale = 2;

QString FileStamp(const QString& path) {
  const QFileInfo info(path);
  return QStringLiteral("%1/%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

std::unique_ptr<TBitmap> Reduced(const TBitmap& bitmap, int side) {
  if (std::max(bitmap.Width(), bitmap.Height()) <= side) return nullptr;
  const QSize size = QSize(bitmap.Width(), bitmap.Height()).scaled(side, side, Qt::KeepAspectRatio);
  // The exports' own resampler, so the proxy blurs as the files do.
  auto proxy = std::make_unique<TBitmap>();
  proxy->SetImage(bitmap.Image());  // shares the pixels; Resize reads them
  proxy->Resize(std::max(size.width(), 1), std::max(size.height(), 1));
  return proxy;
}

}  // namespace

TPreviewWorker::TPreviewWorker(QObject* receiver, TShow show)
    : FReceiver(receiver), FShow(std::move(show)), FThread([this] { Run(); }) {}

TPreviewWorker::~TPreviewWorker() {
  {
    std::lock_guard lock(FLock);
    FStop = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void TPreviewWorker::Request(const TIconProject& project, int side) {
  {
    std::lock_guard lock(FLock);
    FPending = TRequest{project, side};
  }
  FChanged.notify_all();
}

void TPreviewWorker::WaitUntilIdle() {
  std::unique_lock lock(FLock);
  FChanged.wait(lock, [this] { return FStop || (!FPending && !FBusy); });
}

bool TPreviewWorker::Superseded() {
  std::lock_guard lock(FLock);
  return FStop || FPending.has_value();
}

void TPreviewWorker::Run() {
  for (;;) {
    TRequest request;
    {
      std::unique_lock lock(FLock);
      FBusy = false;
      FChanged.notify_all();
      FChanged.wait(lock, [this] { return FStop || FPending; });
      if (FStop) return;
      request = std::move(*FPending);
      FPending.reset();
      FBusy = true;
    }
    Draw(request);
  }
}

void TPreviewWorker::Post(TPlatformView view, const std::optional<TPlatformPreview>& preview,
                          const QString& caption) {
  if (!FReceiver) return;
  QMetaObject::invokeMethod(
      FReceiver.data(), [show = FShow, view, preview, caption] { show(view, preview, caption); },
      Qt::QueuedConnection);
}

TObject* TPreviewWorker::Source(const QString& path, int side, bool proxy) {
  if (path.isEmpty()) return nullptr;
  TLoaded& loaded = FLoaded[path];
  // The file is looked at once per request, by its first pass (the proxies').
  const QString stamp = proxy || !loaded.Full ? FileStamp(path) : loaded.Stamp;
  if (!loaded.Full || loaded.Stamp != stamp) {
    loaded = {};
    try {
      loaded.Full = LoadSourceFile(path);
    } catch (const Exception&) {
      // The well refused the file with its message; the previews go without it.
      FLoaded.erase(path);
      return nullptr;
    }
    loaded.Stamp = stamp;
  }
  if (!proxy) return loaded.Full.get();
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(loaded.Full.get())) {
    const int proxySide = side * kProxyScale;
    const auto* current = dynamic_cast<const TBitmap*>(loaded.Proxy.get());
    if (!current || std::max(current->Width(), current->Height()) != proxySide)
      loaded.Proxy = Reduced(*bitmap, proxySide);
    if (loaded.Proxy) return loaded.Proxy.get();
  }
  return loaded.Full.get();
}

void TPreviewWorker::Draw(const TRequest& request) {
  const TIconProject& p = request.Project;
  for (const bool proxy : {true, false}) {
    TIconSources sources = LoadIconSources(p, [&](const TLayerFacts&, const QString& path) {
      return Source(path, request.Side, proxy);
    });
    if (!sources.Source) {
      for (const TPlatformViewData& v : PlatformViews()) Post(v.View, TPlatformPreview{}, {});
      return;
    }
    std::vector<std::unique_ptr<TObject>> looks;
    try {
      DrawBundleLooks(sources, p.Appearance, looks);
    } catch (const Exception&) {
      // A bundle changed since its well took it: the looks already drawn stand.
    }
    TTargetExporter exporter;
    exporter.SetSource(sources.Source);
    exporter.SetLayers(sources.Layers);
    exporter.SetOptions(ProjectTargetOptions(p));
    for (const TPlatformViewData& v : PlatformViews()) {
      if (Superseded()) return;
      try {
        if (proxy) {
          const TPlatformPreview preview = PreviewPlatform(exporter, v.View, request.Side);
          Post(v.View, preview, CutCaption(preview.Cut));
        } else {
          Post(v.View, std::nullopt, CutCaption(MaskCut(exporter, v.View)));
        }
      } catch (const Exception& e) {
        // A source the renderer fails on at this size: the view says why instead.
        Post(v.View, TPlatformPreview{}, ErrorBoxText(e.Message()));
      }
    }
  }
}
