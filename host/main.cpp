#include "host/main.h"

#include "renderer/KelTextureEngine3D.h"

int32_t StartFullScreen = 0;

TMainForm::TMainForm() = default;
TMainForm::~TMainForm() = default;

void TMainForm::FormCreate(CD3DApplication*) {}
void TMainForm::CreateResources_Testing() {}
void TMainForm::SaveGameBeforeGame() {}
void TMainForm::OpenUrlByString(const std::string&) {}
void TMainForm::AppIdle(CD3DApplication*, bool&) {}
void TMainForm::Call_A_ChangeResolution() {}
void TMainForm::ChangeWindowMode() {}
void TMainForm::FormMouseMove(CD3DApplication*, TShiftState, int32_t, int32_t) {}
void TMainForm::FormMouseDown(CD3DApplication*, int32_t, TShiftState, int32_t, int32_t) {}
void TMainForm::FormMouseUp(CD3DApplication*, int32_t, TShiftState, int32_t, int32_t) {}
void TMainForm::FormMouseWheel(CD3DApplication*, TShiftState, int32_t, int32_t) {}
void TMainForm::FormKeyDown(CD3DApplication*, uint16_t, TShiftState, char16_t) {}
void TMainForm::WOptions_OK_MouseUp_fromCode() {}
void TMainForm::Pause() {}
void TMainForm::RePause() {}
