// The camera: its control in the stage's camera window and its panel in the side menu.
#include "Quillmar_frm.h"

#include "media/CameraPanel.h"
#include "platform/camera/Camera.h"

#include <QDebug>

void Quillmar_frm::buildCamera()
{
    const CameraFactory make = m_platform.cameraFactory ? m_platform.cameraFactory : CameraFactory(createQtCamera);
    m_camera = make(*VideoCap1_back);
    m_cameraPanel = std::make_unique<CameraPanel>(
        *PicDraw1, *VideoCap1_back, *m_camera, *m_platform.messages,
        CameraPanelHooks{[this] { checkCamIcon(); }, [this] { Label12_Click(); },
                         [this] { return m_state.RecordState == RecordStates::Record; }});
    CamPreview = [this] { return m_camera->CamPreview(); };
}

void Quillmar_frm::CloseCam()
{
    // A camera that fails to stop never keeps the program from ending.
    try {
        m_cameraPanel->CloseCam();
    } catch (const std::exception &e) {
        qWarning() << "camera did not stop:" << e.what();
    }
}
