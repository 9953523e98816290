// Keeps the lesson file in step with the scene: told of each change of a page, it
// writes what changed (new, changed and removed items, the page's snapshot once) as one
// step; it also brings an earlier lesson's pages back into the scene.
#pragma once

#include "LessonFile.h"
#include "scene/Scene.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <map>
#include <vector>

class Host;
class CaptureHost;
class Journal;
class PicturePanel;
struct ShapeToolState;

class LessonRecorder : public QObject, public SceneObserver {
    Q_OBJECT
public:
    // Listens to the host's scene from now on; every page the scene keeps is written.
    LessonRecorder(Host &host, Journal &journal, QObject *parent = nullptr);
    // Where panels brought back from a lesson live (the capture's host of the window);
    // without one, a lesson's panels are not brought back.
    void setPanelHost(CaptureHost *panels) { m_panels = panels; }
    // The shape tools' state a brought-back text arms again when drawn (the window's).
    void setShapeState(ShapeToolState *shapes) { m_shapes = shapes; }
    ~LessonRecorder() override;

    void pageChanged(const Page &page) override;
    void pagesCleared() override;
    // What changes without a step (typed text, a panel moved or resized) is looked for
    // on the page on screen this often.
    static constexpr int kScanMs = 400;
    void scan();

    // The pages of an earlier lesson join the scene (see Scene::restorePages) and this
    // lesson, in the order they were first shown then.
    void restore(const Lesson &lesson);

private:
    struct KnownItem {
        std::uint64_t fingerprint = 0;
        int order = 0;
    };
    struct KnownPage {
        LessonPage record;
        bool written = false;
        bool snapshotWritten = false;
        QSize snapshotSize; // of the snapshot written, to write it again after a change of screen size
        std::map<qint64, KnownItem> items;
        // Every panel seen on the page: the history that showed one may have forgotten
        // that step while the panel still shows.
        std::vector<QPointer<PicturePanel>> panels;
    };
    void record(const Page &page, LessonStep &step);

    Host &m_host;
    CaptureHost *m_panels = nullptr;
    ShapeToolState *m_shapes = nullptr;
    Journal &m_journal;
    std::map<std::uint64_t, KnownPage> m_pages;
    qint64 m_nextShown = 1;
    QTimer m_scanTimer;
};
