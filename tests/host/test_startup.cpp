#include "HostFixture.h"

#include "platform/win/CodePage.h"

namespace {

const char* const kTableNames[] = {"FormActivate",
                                   "FormKeyDown",
                                   "FormCreate",
                                   "FormMouseDown",
                                   "FormMouseMove",
                                   "FormMouseWheel",
                                   "FormMouseUp",
                                   "FormPaint",
                                   "FormDestroy",
                                   "FormKeyPress",
                                   "FormKeyUp",
                                   "Pause",
                                   "RePause",
                                   "GetMyDoc",
                                   "ParseParameters",
                                   "ParseParametersFromConfig",
                                   "ParseParametersFromParamStr",
                                   "LoadAllPNGFromPicturePath",
                                   "GetAlphaFromSurf",
                                   "LoadPictures",
                                   "ReLoadPictures",
                                   "SaveCurrentSurfaces",
                                   "LoadTextures",
                                   "ReLoadTextures",
                                   "DrawText",
                                   "DrawPicture",
                                   "DrawLine",
                                   "LoadingTrue",
                                   "LoadingFalse",
                                   "DrawPoligon",
                                   "DrawTriangle",
                                   "EvictManagedResources",
                                   "SetCurrentBack",
                                   "SetPreLoadInMemory",
                                   "LoadAllTextures",
                                   "CopyAlphaChannel",
                                   "ConvertSurfaceToNormalMap",
                                   "InitLogFile",
                                   "WriteToLogFile",
                                   "InsideRect",
                                   "InsidePicture",
                                   "GetSystemResolution",
                                   "SetSystemResolution",
                                   "GetWindowSize",
                                   "SetPictureWidth",
                                   "SaveFile",
                                   "GetCurrentLanguage",
                                   "QuitGame",
                                   "SaveGameBeforeGame",
                                   "PlaySound",
                                   "LoadSound",
                                   "SetVolumeSound",
                                   "InitSound",
                                   "FreeSounds",
                                   "StopSound",
                                   "GetPictureSize",
                                   "GetMassCenter",
                                   "LoadLuas",
                                   "CreateAppDataFolder",
                                   "GroupBegin",
                                   "GroupEnd",
                                   "ClipRectBegin",
                                   "ClipRectEnd",
                                   "SetFormCaption",
                                   "CreateResources_Testing",
                                   "LoadSplash",
                                   "ReLoadSplash",
                                   "ReLoadLua",
                                   "SetoffsetXY",
                                   "OutTextXY",
                                   "GetDialogList",
                                   "LowBitsInHistory",
                                   "LowBitsInHistoryForLua",
                                   "GetPictureWidth",
                                   "Draw",
                                   "AppIdle",
                                   "ChangeWindowMode",
                                   "Call_A_ChangeResolution",
                                   "ErrorGraphicsMode",
                                   "Call_Pause",
                                   "Call_RePause",
                                   "AppChangeWindowMode",
                                   "AppChangeCustomCursor",
                                   "SetCursor",
                                   "SetParamsToCode",
                                   "GetParamsFromCode",
                                   "SetProfileToCode",
                                   "GetProfileFromCode",
                                   "SetProfileParam",
                                   "DublicateSurface",
                                   "WSurvey_BOk",
                                   "OpenUrlByString",
                                   "OpenUrl",
                                   "WOptions_OK_MouseUp_fromCode",
                                   "PostUrl",
                                   "CryptStr",
                                   "DecryptStr",
                                   "CryptPOST",
                                   "DecryptPOST",
                                   "DepostNZip",
                                   "GetMD5",
                                   "GetDeviceID",
                                   "NumberToDate",
                                   "DateToNumber",
                                   "CodesToUTF8",
                                   "UTF8ToCodes",
                                   "DataFromFile",
                                   "DataToFile",
                                   "ShowErrorAlert",
                                   "JumpUrl"};

TEST_F(HostFixture, EveryPublishedMethodIsAGlobalInTableOrder) {
    Start();
    const TPublishedTable* table = host.PublishedMethods();
    ASSERT_EQ(table->Count, 110u);
    ASSERT_EQ(sizeof kTableNames / sizeof kTableNames[0], 110u);
    for (size_t i = 0; i < 110; ++i) {
        EXPECT_STREQ(table->Methods[i].Name, kTableNames[i]) << i;
        EXPECT_EQ(Eval(std::string("return type(") + kTableNames[i] + ")"), "function");
    }
    EXPECT_EQ(host.ScriptEngine->CallbackList.size(), 110u);
    // The script engine's own methods are not published.
    for (const char* name : {"Start", "StartEngine", "Update", "Loading", "MouseMove",
                             "SendMouseDown", "SendKeyDown", "WriteErrorLines", "Test"})
        EXPECT_EQ(Eval(std::string("return type(") + name + ")"), "nil") << name;
}

TEST_F(HostFixture, HostProceduresDoNothingForScripts) {
    Start("function G_EndGame() ended = true end");
    EXPECT_EQ(Eval("return select('#', SaveGameBeforeGame(1, 2)), tostring(ended)"), "0,nil");
    EXPECT_EQ(Eval("return select('#', FormCreate()), select('#', AppIdle()), "
                   "select('#', FormPaint())"),
              "0,0,0");
    host.SaveGameBeforeGame(); // the host's own call runs the event
    EXPECT_EQ(Eval("return tostring(ended)"), "true");
}

TEST_F(HostFixture, DataFolderFallsBackToBin) {
    std::filesystem::create_directories(folder + "/game");
    host.ProgramDir = folder + "/game";
    Write("bin/data/AllLua.lua", kQuietEvents);
    host.FormCreate(nullptr);
    EXPECT_EQ(host.DataPath, "..\\bin\\data\\");
    host.CreateResources_Testing();
    EXPECT_FALSE(Read("bin/data/AllLua.luac").empty()); // the scrambled copy is written there
    EXPECT_FALSE(std::filesystem::exists(folder + "/game/data"));
}

TEST_F(HostFixture, GameTitleFromXml) {
    struct Case {
        std::string xml;
        std::u16string title;
    };
    const Case cases[] = {
        {"<a><GameTitle>Caf\xC3\xA9 \xE2\x82\xAC</GameTitle></a>", u"Caf\u00E9 \u20AC"},
        {"<?xml version=\"1.0\"?>\n<game>\n <GameTitle>T</GameTitle>\n</game>", u"T"},
        {"<a><b><GameTitle>deep</GameTitle></b></a>", u""},
        {"no elements", u""},
    };
    for (const Case& c : cases) {
        Write("data/Game title.txt", c.xml);
        Start();
        EXPECT_EQ(host.GameTitleText, c.title) << c.xml;
    }
}

TEST_F(HostFixture, ReloadCombinesTheFolderScripts) {
    Start("function A_KeyDown(k, c) keys = (keys or '') .. k .. ':' .. c .. ';' end");
    fsys::SetCurrentDirectory(folder);
    Write("b.lua", "B = 2");
    Write("KelInterfaceTemplatesEngine.lua", "T = 1");
    Write("A.LUA", "A = 1");
    Write("kelinterfacetemplatesengine.LUA", "Twice = true");
    Write("AllLua.luac", "garbage");
    Write("notes.txt", "x");
    Eval("ReLoadLua()");
    EXPECT_EQ(Read("AllLua.lua"), "T = 1\r\nA = 1\r\nB = 2\r\n");
    EXPECT_EQ(Eval("return T, A, B, Twice, keys"), "1,1,2,nil,116:0;");
    std::vector<std::string> lines = log.Lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), " LoadFromFile KelInterfaceTemplatesEngine.lua"),
        lines.end());
}

TEST_F(HostFixture, ReloadWithoutTheTemplatesFileWarnsAndGoesOn) {
    Start();
    fsys::SetCurrentDirectory(folder);
    Write("x.lua", "this is not lua");
    EXPECT_EQ(Eval("return select('#', ReLoadLua())"), "0");
    EXPECT_EQ(Read("AllLua.lua"), "this is not lua\r\n");
    std::vector<std::string> lines = log.Lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  ".Warning! TMainForm.ReLoadLua cannot read KelInterfaceTemplatesEngine.lua"),
        lines.end());
}

} // namespace
