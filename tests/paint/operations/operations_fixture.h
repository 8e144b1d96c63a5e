#pragma once
// Image windows with the tool canvas, the image operations registered, and
// the dialogs answered by a script.

#include "canvas_fixture.h"

#include "operations/frm_filt_brow.h"
#include "operations/paint_operations.h"
#include "operations/pixel_effects.h"
#include "operations/random_source.h"
#include "operations/scoped_apply.h"

#include <QDialog>
#include <QListWidget>
#include <QSlider>

#include <functional>

namespace zuvov::test {

class OperationsTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        setImageOperations(&ops_);
        ops_.setModalRunner([this](QDialog& d) {
            ++dialogs_;
            if (answer_)
                answer_(d);
            else
                d.reject();
        });
    }
    void TearDown() override
    {
        setImageOperations(nullptr);
        CanvasTest::TearDown();
    }

    // The effects browser answers with list entry `index`, the slider at
    // `level` (0: as it opens), then OK.
    void answerEffect(int index, int level = 0)
    {
        answer_ = [index, level](QDialog& d) {
            auto& b = dynamic_cast<frmFiltBrow&>(d);
            b.FiltList->setCurrentRow(index);
            if (level)
                b.Slider1->setValue(level);
            b.cmdApply_Click();
        };
    }

    void run(frmImage& f, ImageCommand c) { ops_.run(c, &f); }

    static QImage image(frmImage& f) { return f.PicMerge->image().copy(); }

    PaintOperations ops_;
    std::function<void(QDialog&)> answer_;
    int dialogs_ = 0;
};

} // namespace zuvov::test
