// The slides on the stage: import, display, paging, ink and the timing log,
// forwarded to the slide subsystem.
#include "Quillmar_frm.h"

#include "media/SlideDeck.h"
#include "media/SlideImport.h"
#include "media/SlideInk.h"
#include "media/SlideTimingLog.h"
#include "media/SlidesPanel.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/StatusBar.h"

// Needs the stage, the bottom row and Pic_notes. The order matters: the deck takes the timing log
// and the panel's picture by reference, and ink and import take the deck.
void Quillmar_frm::buildSlides()
{
    m_slidesPanel = std::make_unique<SlidesPanel>(buildSlidesPanel(*Pic_notes));
    buildNavigationToolbar(*navigation_TB);

    m_timingLog = std::make_unique<SlideTimingLog>(m_state);
    m_deck = std::make_unique<SlideDeck>(m_state, *slide_img, *m_slidesPanel->slide_img_N, *slide_img_back, *m_timingLog,
                                         [this](const QString &caption) { StatusBar1->setPanel(2, caption); });
    m_ink = std::make_unique<SlideInk>(*slide_img, *Picture1, *m_deck, mouse_lb);
    connectSlideInk(*m_slidesPanel, *slide_img, *m_ink);
    m_import = std::make_unique<SlideImport>(SlideImportContext{CommonDialog1, *m_platform.messages, m_state,
                                                                *StatusBar1, *this, ppt_txt, *m_deck,
                                                                [this] { deleteAll(); }});

    // The bars go straight to their subsystems, as the web and whiteboard bars do.
    connect(navigation_TB, &asxToolbar::ButtonClick, this,
            [deck = m_deck.get()](int, const QString &key) { deck->navigation_TB_ButtonClick(key); });
    // The pointer is taken once, here: another object put into m_ink later would not get these
    // clicks.
    connect(m_slidesPanel->pens_TB, &asxToolbar::ButtonClick, this,
            [ink = m_ink.get()](int, const QString &key) { ink->pens_TB_ButtonClick(key); });
}

void Quillmar_frm::openSlides()
{
    m_import->openSlides();
}

// SideWindow, Fullmedia and setMediaType call this, so buildSlides must have made the deck before
// a layout with media is set or slides are chosen.
void Quillmar_frm::LoadSlide()
{
    m_deck->LoadSlide();
}

void Quillmar_frm::ResizeSlide()
{
    m_deck->ResizeSlide();
}

void Quillmar_frm::XMLSlideFinish()
{
    m_timingLog->XMLSlideFinish();
}
