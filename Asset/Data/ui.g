# The client's user interface. Every definition under "client" has an "id" by which the game
# finds it: the seven scenes ("logo", "login", "newGarage", "license", "racing", "replay",
# "debug"), the styles their widgets fall back on (a widget without "style" falls back on the
# style named like its class: every label on "label") and the images that drawables name. A
# scene gives its virtual screen ("dimension", in UI units), its cameras, the look of its tooltips
# ("tooltip": the width in pixels and the list a label's tip is shown in) and its top-level
# windows, each named by its class; a window opens with its scene when its "popup" says how
# ("modeless", "modelessGenuine" or "modal"), the others wait until the game opens them.
client
    style
        id label
        font default
        align left
        fgColor "#FFFFFFFF"
    style
        id button
        font default
        align center
        fgColor "#FFFFFFFF"
        sound sound.click
    style
        id window
        font default
        fgColor "#FFFFFFFF"
    style
        id tooltip
        font default_small
        fgColor "#202020FF"
        bgColor "#F0F0E0E8"

    # The window frame, Interface/frame.tex (32 x 32): corners of 12 x 12 texels, edges and
    # centre 8 across; y counts down from the picture's top.
    image
        id frameLeftBottom
        file Interface/frame.tex
        x 0
        y 20
        width 12
        height 12
    image
        id frameBottom
        file Interface/frame.tex
        x 12
        y 20
        width 8
        height 12
    image
        id frameRightBottom
        file Interface/frame.tex
        x 20
        y 20
        width 12
        height 12
    image
        id frameLeft
        file Interface/frame.tex
        x 0
        y 12
        width 12
        height 8
    image
        id frameCenter
        file Interface/frame.tex
        x 12
        y 12
        width 8
        height 8
    image
        id frameRight
        file Interface/frame.tex
        x 20
        y 12
        width 12
        height 8
    image
        id frameLeftTop
        file Interface/frame.tex
        x 0
        y 0
        width 12
        height 12
    image
        id frameTop
        file Interface/frame.tex
        x 12
        y 0
        width 8
        height 12
    image
        id frameRightTop
        file Interface/frame.tex
        x 20
        y 0
        width 12
        height 12
    tiledImage
        id windowFrame
        left_bottom frameLeftBottom
        bottom frameBottom
        right_bottom frameRightBottom
        left frameLeft
        center frameCenter
        right frameRight
        left_top frameLeftTop
        top frameTop
        right_top frameRightTop

    # Interface/sample.tex (64 x 32), whole, and turned a quarter and mirrored.
    image
        id sampleImage
        file Interface/sample.tex
    image
        id sampleTurned
        file Interface/sample.tex
        rotate 90
        flip horizontal

    # The input method's indicator, Interface/ime.tex (32 x 16): English left, native right.
    image
        id imeEnglish
        file Interface/ime.tex
        x 0
        y 0
        width 16
        height 16
    image
        id imeNative
        file Interface/ime.tex
        x 16
        y 0
        width 16
        height 16

    # The three looks of a button, Interface/button.tex (128 x 32): plates of 40 x 24 texels.
    image
        id btnN
        file Interface/button.tex
        x 2
        y 4
        width 40
        height 24
    image
        id btnO
        file Interface/button.tex
        x 44
        y 4
        width 40
        height 24
    image
        id btnP
        file Interface/button.tex
        x 86
        y 4
        width 40
        height 24

    # The six looks of a toggle, Interface/toggle.tex (128 x 64): off in the upper row, on below.
    image
        id tglOff
        file Interface/toggle.tex
        x 2
        y 4
        width 40
        height 24
    image
        id tglOffO
        file Interface/toggle.tex
        x 44
        y 4
        width 40
        height 24
    image
        id tglOffP
        file Interface/toggle.tex
        x 86
        y 4
        width 40
        height 24
    image
        id tglOn
        file Interface/toggle.tex
        x 2
        y 36
        width 40
        height 24
    image
        id tglOnO
        file Interface/toggle.tex
        x 44
        y 36
        width 40
        height 24
    image
        id tglOnP
        file Interface/toggle.tex
        x 86
        y 36
        width 40
        height 24

    # The image texts' glyphs, Interface/digits.tex (256 x 32): figures 16 x 24 texels from y 4,
    # ":" and "." 8 across, "-" 16 across; "digits" is the glyph set that "imageTextDef" names.
    image ( id digit0, file Interface/digits.tex, x 0, y 4, width 16, height 24 )
    image ( id digit1, file Interface/digits.tex, x 16, y 4, width 16, height 24 )
    image ( id digit2, file Interface/digits.tex, x 32, y 4, width 16, height 24 )
    image ( id digit3, file Interface/digits.tex, x 48, y 4, width 16, height 24 )
    image ( id digit4, file Interface/digits.tex, x 64, y 4, width 16, height 24 )
    image ( id digit5, file Interface/digits.tex, x 80, y 4, width 16, height 24 )
    image ( id digit6, file Interface/digits.tex, x 96, y 4, width 16, height 24 )
    image ( id digit7, file Interface/digits.tex, x 112, y 4, width 16, height 24 )
    image ( id digit8, file Interface/digits.tex, x 128, y 4, width 16, height 24 )
    image ( id digit9, file Interface/digits.tex, x 144, y 4, width 16, height 24 )
    image ( id digitColon, file Interface/digits.tex, x 160, y 4, width 8, height 24 )
    image ( id digitDot, file Interface/digits.tex, x 168, y 4, width 8, height 24 )
    image ( id digitDash, file Interface/digits.tex, x 176, y 4, width 16, height 24 )
    style
        id digits
        imageTextDef
            "0" digit0
            "1" digit1
            "2" digit2
            "3" digit3
            "4" digit4
            "5" digit5
            "6" digit6
            "7" digit7
            "8" digit8
            "9" digit9
            ":" digitColon
            "." digitDot
            "-" digitDash

    # The check box and its tick, Interface/check.tex (32 x 16); the price icons.
    image ( id checkBox, file Interface/check.tex, x 0, y 0, width 16, height 16 )
    image ( id checkTick, file Interface/check.tex, x 16, y 0, width 16, height 16 )
    image ( id moneyIcon, file Interface/money.tex )
    image ( id cashIcon, file Interface/cash.tex )
    # The options (O in the debug scene; the garage's "newOptionWin"): display and graphics, sound
    # and the game, the bindings of the driving, camera and menu actions, the chat macros and the
    # chat keys, on tabs. A click on a binding cell waits for the key, button or axis to bind; the
    # two dialogs at the end are opened modal over the screen and laid out in its coordinates.
    optionWindow
        id newOptionWin
        bounds ( x 112, y 56, width 800, height 656 )
        background
            tiledImage
                ref windowFrame
        label ( id optionTitle, bounds ( x 12, y 620, width 776, height 26 ), align center, font default_big, text "${str_options}", shadow drop )
        tabbedWindow
            id optionTabs
            visible
            bounds ( x 12, y 70, width 776, height 546 )
            bgColor "#101820E0"
            tabStyle
                position topMost
                size ( width 124, height 24 )
                startMargin 4
                margin 3
                extend ( left 0, right 0, bottom 1, top 1 )
                active ( color "#3A5A7AFF" )
                normal ( color "#1C2A3AFF" )
                tab ( id optTabDisplay, windowId optPageDisplay, text "${str_opt_display}" )
                tab ( id optTabGame, windowId optPageGame, text "${str_opt_game}" )
                tab ( id optTabDriving, windowId newControlOptionWin, text "${str_opt_driving}" )
                tab ( id optTabCamera, windowId newCameraOptionWin, text "${str_opt_camera}" )
                tab ( id optTabMenu, windowId newMenuOptionWin, text "${str_opt_menu}" )
                tab ( id optTabChat, windowId optPageChat, text "${str_opt_chat}" )
            window
                id optPageDisplay
                background ( color "#16222EFF" )
                label ( bounds ( x 16, y 480, width 170, height 24 ), font default_small, text "${str_opt_resolution}" )
                spin ( id resolutionOptionSpin, bounds ( x 190, y 480, width 190, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ) )
                check ( id fullscreenOptionChk, bounds ( x 16, y 440, width 320, height 22 ), font default_small, text "${str_opt_fullscreen}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                check ( id vsyncOptionChk, bounds ( x 16, y 400, width 320, height 22 ), font default_small, text "${str_opt_vsync}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                label ( bounds ( x 16, y 360, width 170, height 24 ), font default_small, text "${str_opt_detail}" )
                spin ( id graphicDetailOptionSpin, bounds ( x 190, y 360, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_level_low}", value 0 ), item ( text "${str_level_medium}", value 1 ), item ( text "${str_level_high}", value 2 ) )
                label ( bounds ( x 16, y 320, width 170, height 24 ), font default_small, text "${str_opt_reflection}" )
                spin ( id reflectionOptionSpin, bounds ( x 190, y 320, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_level_off}", value 0 ), item ( text "${str_level_low}", value 1 ), item ( text "${str_level_high}", value 2 ) )
                label ( bounds ( x 16, y 280, width 170, height 24 ), font default_small, text "${str_opt_shadow}" )
                spin ( id shadowOptionSpin, bounds ( x 190, y 280, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_level_off}", value 0 ), item ( text "${str_level_low}", value 1 ), item ( text "${str_level_high}", value 2 ) )
                label ( bounds ( x 16, y 240, width 170, height 24 ), font default_small, text "${str_opt_motion_blur}" )
                spin ( id motionBlurOptionSpin, bounds ( x 190, y 240, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_level_off}", value 0 ), item ( text "${str_level_on}", value 1 ) )
                label ( bounds ( x 16, y 200, width 170, height 24 ), font default_small, text "${str_opt_texture}" )
                spin ( id textureQualityOptionSpin, bounds ( x 190, y 200, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_level_low}", value 0 ), item ( text "${str_level_high}", value 1 ) )
                label ( bounds ( x 16, y 160, width 170, height 24 ), font default_small, text "${str_opt_fsaa}" )
                spin ( id fsaaOptionSpin, bounds ( x 190, y 160, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_level_off}", value 0 ), item ( text "2x", value 2 ), item ( text "4x", value 4 ) )
                check ( id screenGlowOptionChk, bounds ( x 400, y 480, width 320, height 22 ), font default_small, text "${str_opt_screen_glow}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                check ( id bumpMappingOptionChk, bounds ( x 400, y 440, width 320, height 22 ), font default_small, text "${str_opt_bump_mapping}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                check ( id shaderChk, bounds ( x 400, y 400, width 320, height 22 ), font default_small, text "${str_opt_shaders}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                check ( id perPixelChk, bounds ( x 400, y 360, width 320, height 22 ), font default_small, text "${str_opt_per_pixel}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                check ( id trilinearChk, bounds ( x 400, y 320, width 320, height 22 ), font default_small, text "${str_opt_trilinear}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                label ( bounds ( x 400, y 280, width 170, height 24 ), font default_small, text "${str_opt_view_range}" )
                spin ( id racingViewRangeOptionSpin, bounds ( x 574, y 280, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_level_near}", value 0 ), item ( text "${str_level_medium}", value 1 ), item ( text "${str_level_far}", value 2 ) )
                label ( bounds ( x 400, y 240, width 170, height 24 ), font default_small, text "${str_opt_mirror_range}" )
                spin ( id roomMirrorViewRangeOptionSpin, bounds ( x 574, y 240, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_level_near}", value 0 ), item ( text "${str_level_medium}", value 1 ), item ( text "${str_level_far}", value 2 ) )
                label ( bounds ( x 400, y 200, width 170, height 24 ), font default_small, text "${str_opt_mirror_detail}" )
                spin ( id roomMirrorDetailOptionSpin, bounds ( x 574, y 200, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_level_low}", value 0 ), item ( text "${str_level_medium}", value 1 ), item ( text "${str_level_high}", value 2 ) )
            window
                id optPageGame
                background ( color "#16222EFF" )
                label ( bounds ( x 16, y 480, width 170, height 24 ), font default_small, text "${str_opt_master_volume}" )
                scroll ( id masterVolumeOptionSlider, type hori, mimicNumberSlider, bounds ( x 190, y 480, width 170, height 16 ) )
                label ( bounds ( x 16, y 440, width 170, height 24 ), font default_small, text "${str_opt_effect_volume}" )
                scroll ( id effectVolumeOptionSlider, type hori, mimicNumberSlider, bounds ( x 190, y 440, width 170, height 16 ) )
                label ( bounds ( x 16, y 400, width 170, height 24 ), font default_small, text "${str_opt_music_volume}" )
                scroll ( id musicVolumeOptionSlider, type hori, mimicNumberSlider, bounds ( x 190, y 400, width 170, height 16 ) )
                check ( id bgMusicChk, bounds ( x 16, y 360, width 320, height 22 ), font default_small, text "${str_opt_game_music}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                check ( id bgMusicRandomChk, bounds ( x 16, y 320, width 320, height 22 ), font default_small, text "${str_opt_music_random}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                button ( id customMusicBtn, bounds ( x 16, y 280, width 200, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_opt_custom_music}", noSound, action ( openModal customMusicWin ) )
                check ( id showDirectionOptionChk, bounds ( x 16, y 240, width 320, height 22 ), font default_small, text "${str_opt_direction_sign}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                check ( id showGuideOptionChk, bounds ( x 16, y 200, width 320, height 22 ), font default_small, text "${str_opt_show_guide}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                check ( id autoReverseOptionChk, bounds ( x 16, y 160, width 320, height 22 ), font default_small, text "${str_opt_auto_reverse}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
                label ( bounds ( x 16, y 120, width 170, height 24 ), font default_small, text "${str_opt_steer_sensitivity}" )
                spin ( id steerSensitivitySpin, bounds ( x 190, y 120, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "0", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ), item ( text "4", value 4 ) )
                label ( bounds ( x 400, y 480, width 340, height 24 ), font default_small, text "${str_ffb_title}", fgColor "#FFD040FF" )
                label ( bounds ( x 400, y 440, width 170, height 24 ), font default_small, text "${str_ffb_bumpy}" )
                spin ( id ffbBumpySpin, bounds ( x 574, y 440, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "0", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ), item ( text "4", value 4 ) )
                label ( bounds ( x 400, y 400, width 170, height 24 ), font default_small, text "${str_ffb_collision}" )
                spin ( id ffbCollisionSpin, bounds ( x 574, y 400, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "0", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ), item ( text "4", value 4 ) )
                label ( bounds ( x 400, y 360, width 170, height 24 ), font default_small, text "${str_ffb_aligning}" )
                spin ( id ffbAligningSpin, bounds ( x 574, y 360, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "0", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ), item ( text "4", value 4 ) )
                label ( bounds ( x 400, y 320, width 170, height 24 ), font default_small, text "${str_ffb_friction}" )
                spin ( id ffbFrictionSpin, bounds ( x 574, y 320, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "0", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ), item ( text "4", value 4 ) )
                label ( bounds ( x 400, y 280, width 170, height 24 ), font default_small, text "${str_ffb_engine}" )
                spin ( id ffbEngineVibrationSpin, bounds ( x 574, y 280, width 170, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "0", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ), item ( text "4", value 4 ) )
                check ( id useMouseChk, bounds ( x 400, y 240, width 320, height 22 ), font default_small, text "${str_opt_mouse_steer}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
            gridWindow
                id newControlOptionWin
                background ( color "#16222EFF" )
                visible
                bounds ( x 0, y 0, width 776, height 520 )
                cells
                    numCols 5
                    next 28
                    column0 ( class title )
                    column1 ( class staticText, offset 6, bounds ( width 140, height 24 ), font default_small )
                    column2 ( class button, offset 150, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                    column3 ( class button, offset 266, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                    column4 ( class button, offset 382, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                item ( steer, col1 "${control_steer}" )
                item ( accel, col1 "${control_accel}" )
                item ( brake, col1 "${control_brake}" )
                item ( clutch, col1 "${control_clutch}" )
                item ( shiftUp, col1 "${control_shiftUp}" )
                item ( shiftDown, col1 "${control_shiftDown}" )
                item ( ebrake, col1 "${control_ebrake}" )
                item ( turbo, col1 "${control_turbo}" )
                item ( reset, col1 "${control_reset}" )
                item ( horn, col1 "${control_horn}" )
                item ( reverse, col1 "${control_reverse}" )
                item ( light, col1 "${control_light}" )
                item ( lookLeft, col1 "${control_lookLeft}" )
                item ( lookRight, col1 "${control_lookRight}" )
                item ( mirror, col1 "${control_mirror}" )
            gridWindow
                id newCameraOptionWin
                background ( color "#16222EFF" )
                visible
                bounds ( x 0, y 0, width 776, height 520 )
                cells
                    numCols 5
                    next 28
                    column0 ( class title )
                    column1 ( class staticText, offset 6, bounds ( width 140, height 24 ), font default_small )
                    column2 ( class button, offset 150, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                    column3 ( class button, offset 266, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                    column4 ( class button, offset 382, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                item ( incar, col1 "${control_incar}" )
                item ( bonnet, col1 "${control_bonnet}" )
                item ( follow, col1 "${control_follow}" )
                item ( longFollow, col1 "${control_longFollow}" )
                item ( helicopter, col1 "${control_helicopter}" )
                item ( stationary, col1 "${control_stationary}" )
                item ( nextCamera, col1 "${control_nextCamera}" )
                item ( prevCamera, col1 "${control_prevCamera}" )
                item ( rearview, col1 "${control_rearview}" )
            gridWindow
                id newMenuOptionWin
                background ( color "#16222EFF" )
                visible
                bounds ( x 0, y 0, width 776, height 520 )
                cells
                    numCols 5
                    next 28
                    column0 ( class title )
                    column1 ( class staticText, offset 6, bounds ( width 140, height 24 ), font default_small )
                    column2 ( class button, offset 150, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                    column3 ( class button, offset 266, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                    column4 ( class button, offset 382, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                item ( top, col1 "${control_top}" )
                item ( down, col1 "${control_down}" )
                item ( left, col1 "${control_left}" )
                item ( right, col1 "${control_right}" )
                item ( nextTab, col1 "${control_nextTab}" )
                item ( prevTab, col1 "${control_prevTab}" )
                item ( checkPopup, col1 "${control_checkPopup}" )
                item ( selConfirm, col1 "${control_selConfirm}" )
                item ( delete, col1 "${control_delete}" )
                item ( mainMenu, col1 "${control_mainMenu}" )
                item ( profile, col1 "${control_profile}" )
                item ( carInfo, col1 "${control_carInfo}" )
                item ( community, col1 "${control_community}" )
                item ( stat, col1 "${control_stat}" )
                item ( quest, col1 "${control_quest}" )
                item ( option, col1 "${control_option}" )
            window
                id optPageChat
                background ( color "#16222EFF" )
                gridWindow
                    id newMacroOptionWin
                    visible
                    bounds ( x 0, y 200, width 500, height 300 )
                    cells
                        numCols 5
                        next 28
                        column0 ( class title )
                        column1 ( class staticText, offset 6, bounds ( width 140, height 24 ), font default_small )
                        column2 ( class button, offset 150, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                        column3 ( class button, offset 266, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                        column4 ( class button, offset 382, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                    item ( chat1, col1 "${control_chat1}" )
                    item ( chat2, col1 "${control_chat2}" )
                    item ( chat3, col1 "${control_chat3}" )
                    item ( chat4, col1 "${control_chat4}" )
                    item ( chat5, col1 "${control_chat5}" )
                    item ( chat6, col1 "${control_chat6}" )
                    item ( chat7, col1 "${control_chat7}" )
                    item ( chat8, col1 "${control_chat8}" )
                gridWindow
                    id newChatOptionWin
                    visible
                    bounds ( x 0, y 60, width 500, height 100 )
                    cells
                        numCols 5
                        next 28
                        column0 ( class title )
                        column1 ( class staticText, offset 6, bounds ( width 140, height 24 ), font default_small )
                        column2 ( class button, offset 150, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                        column3 ( class button, offset 266, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                        column4 ( class button, offset 382, bounds ( width 110, height 24 ), align center, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                    item ( chat, col1 "${control_chat}" )
                    item ( slashChat, col1 "${control_slashChat}" )
                    item ( whisper, col1 "${control_whisper}" )
                label ( id macroOptLabel1, bounds ( x 506, y 494, width 260, height 16 ), font default_small, text "" )
                edit ( id macroOptEdit1, bounds ( x 506, y 472, width 260, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel2, bounds ( x 506, y 466, width 260, height 16 ), font default_small, text "" )
                edit ( id macroOptEdit2, bounds ( x 506, y 444, width 260, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel3, bounds ( x 506, y 438, width 260, height 16 ), font default_small, text "" )
                edit ( id macroOptEdit3, bounds ( x 506, y 416, width 260, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel4, bounds ( x 506, y 410, width 260, height 16 ), font default_small, text "" )
                edit ( id macroOptEdit4, bounds ( x 506, y 388, width 260, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel5, bounds ( x 506, y 382, width 260, height 16 ), font default_small, text "" )
                edit ( id macroOptEdit5, bounds ( x 506, y 360, width 260, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel6, bounds ( x 506, y 354, width 260, height 16 ), font default_small, text "" )
                edit ( id macroOptEdit6, bounds ( x 506, y 332, width 260, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel7, bounds ( x 506, y 326, width 260, height 16 ), font default_small, text "" )
                edit ( id macroOptEdit7, bounds ( x 506, y 304, width 260, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel8, bounds ( x 506, y 298, width 260, height 16 ), font default_small, text "" )
                edit ( id macroOptEdit8, bounds ( x 506, y 276, width 260, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
        label ( id statusLabel, bounds ( x 16, y 44, width 768, height 20 ), font default_small )
        button ( id applyOptionsBtn, bounds ( x 416, y 8, width 120, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_opt_apply}", noSound, action ( applyOptions ) )
        button ( id resetOptionsBtn, bounds ( x 544, y 8, width 120, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_opt_reset}", noSound, action ( resetOptions ) )
        button ( id closeOptionsBtn, bounds ( x 672, y 8, width 120, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_close}", noSound, action ( closeModal ) )
        window
            id newConfirmResizeWin
            bounds ( x 312, y 300, width 400, height 170 )
            background ( tiledImage ( ref windowFrame ) )
            label ( bounds ( x 8, y 8, width 384, height 154 ), background ( color "#16222EFF" ) )
            label ( bounds ( x 16, y 120, width 368, height 24 ), align center, text "${str_confirm_resize}" )
            label ( id confirmResizeCounterLabel, bounds ( x 16, y 64, width 368, height 28 ), align center, font default_big, fgColor "#FFD040FF", text "15" )
            button ( id commitResizeBtn, bounds ( x 60, y 14, width 130, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_opt_keep}", noSound, action ( commitResize ) )
            button ( id cancelResizeBtn, bounds ( x 210, y 14, width 130, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_cancel}", noSound, action ( cancelResize ) )
        window
            id newNeedRestartWin
            bounds ( x 312, y 300, width 400, height 140 )
            background ( tiledImage ( ref windowFrame ) )
            label ( bounds ( x 8, y 8, width 384, height 124 ), background ( color "#16222EFF" ) )
            label ( bounds ( x 16, y 90, width 368, height 24 ), align center, text "${str_need_restart}" )
            button ( id needRestartOkBtn, bounds ( x 135, y 14, width 130, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_ok}", noSound, action ( closeModal ) )
    # The player's own race music: the Ogg and MP3 files of the folder "music", ticked for the playlist.
    customMusicWindow
        id customMusicWin
        bounds ( x 262, y 134, width 500, height 500 )
        background ( tiledImage ( ref windowFrame ) )
        label ( bounds ( x 8, y 8, width 484, height 484 ), background ( color "#16222EFF" ) )
        label ( id customMusicTitle, bounds ( x 12, y 462, width 476, height 26 ), align center, font default_big, text "${str_custom_music}", shadow drop )
        label ( id customMusicHint, bounds ( x 12, y 436, width 476, height 20 ), font default_small, text "${str_custom_music_hint}" )
        wlist
            id musicList
            bounds ( x 12, y 56, width 476, height 372 )
            bgColor "#0A101880"
            border thinGrayFlat
            item
                window
                    visible
                    bounds ( x 2, width 472, height 28 )
                    check ( id musicChk, bounds ( x 6, y 4, width 20, height 20 ), checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ) )
                    label ( id musicNameLabel, bounds ( x 32, y 4, width 432, height 20 ), font default_small )
            empty ( label ( bounds ( x 4, y 340, width 468, height 20 ), align center, font default_small, text "${str_custom_music_empty}" ) )
        button ( id musicSelectAllBtn, bounds ( x 12, y 12, width 112, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_select_all}", noSound, action ( selectionAll ) )
        button ( id musicSelectNoneBtn, bounds ( x 132, y 12, width 112, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_select_none}", noSound, action ( selectionCancel ) )
        button ( id musicSaveBtn, bounds ( x 252, y 12, width 112, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_opt_apply}", noSound, action ( updateMusic ) )
        button ( id musicCloseBtn, bounds ( x 372, y 12, width 112, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_close}", noSound, action ( closeModal ) )
    scene
        id logo
        dimension ( 1024, 768 )
        tooltip
            width 200
            list
                style tooltip
                margin
                    x 4
                    y 2
                pageSize 12
                background
                    color "#F0F0E0F0"
                border thinGrayFlat
        # The two logo movies play in "movieBtn"; a click on it skips them.
        window
            id movieWin
            popup modeless
            bounds
                x 192
                y 144
                width 640
                height 480
            button
                id movieBtn
                bounds
                    x 0
                    y 0
                    width 640
                    height 480
                glow no
                noSound
                action ( skip )
        # The login's windows, as in the login scene: errors of the connection, errors of the name,
        # the progress.
        window
            id loginErrorWin
            bounds ( x 312, y 300, width 400, height 140 )
            background
                tiledImage
                    ref windowFrame
            label
                id errorStatic
                bounds ( x 16, y 60, width 368, height 60 )
                align center
            button
                id errorOkBtn
                bounds ( x 160, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( closeModal )
        # The error window: its text says what went wrong; OK closes it.
        window
            id loginErrorWin2
            bounds ( x 312, y 300, width 400, height 140 )
            background
                tiledImage
                    ref windowFrame
            label
                id errorStatic2
                bounds ( x 16, y 60, width 368, height 60 )
                align center
            button
                id errorOkBtn2
                bounds ( x 160, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( closeModal )
        # The login's progress; Cancel closes the connections.
        window
            id loginWaitingWin
            bounds ( x 312, y 300, width 400, height 140 )
            background
                tiledImage
                    ref windowFrame
            label
                id waitingStatic
                bounds ( x 16, y 60, width 368, height 60 )
                align center
            button
                id waitingCancelBtn
                bounds ( x 160, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_cancel}"
                action ( disconnect )
        # A new player names the driver; Enter or OK creates the profile.
        window
            id sorvandaWin
            focus nameEdit
            bounds ( x 312, y 280, width 400, height 170 )
            background
                tiledImage
                    ref windowFrame
            label
                id namePrompt
                bounds ( x 16, y 120, width 368, height 24 )
                align center
                text "${str_enter_player_name}"
            edit
                id nameEdit
                bounds ( x 50, y 80, width 300, height 22 )
                background
                    color "#202830FF"
                border sunken
                margin ( x 4, y 0 )
                action ( update_user_name )
            button
                id nameOkBtn
                bounds ( x 110, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( update_user_name )
            button
                id nameExitBtn
                bounds ( x 210, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_exit}"
                action ( exit )
        # The server refused the name.
        window
            id nameErrorWin
            bounds ( x 312, y 300, width 400, height 140 )
            background
                tiledImage
                    ref windowFrame
            label
                id nameErrorStatic
                bounds ( x 16, y 60, width 368, height 60 )
                align center
                text "${name_conflict}"
            button
                id nameErrorOkBtn
                bounds ( x 160, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( closeModal )
        versionWindow
            id versionWin
            popup modeless
            bounds
                x 872
                y 8
                width 144
                height 20
            label
                id version
                style label
                bounds
                    x 0
                    y 0
                    width 144
                    height 20
                align right
                font default_small
    scene
        id login
        dimension ( 1024, 768 )
        tooltip
            width 200
            list
                style tooltip
                margin
                    x 4
                    y 2
                pageSize 12
                background
                    color "#F0F0E0F0"
                border thinGrayFlat
        fixed
            posX 0
            posY -12
            posZ 3
            lookAtX 0
            lookAtY 0
            lookAtZ 1
            upX 0
            upY 0
            upZ 1
        # The account, the password and the server; Enter in either field logs in.
        window
            id loginWin
            popup modeless
            focus accEdit
            bounds ( x 680, y 160, width 320, height 300 )
            background
                tiledImage
                    ref windowFrame
            label
                id serverLabel
                bounds ( x 20, y 252, width 100, height 24 )
                align left
                text "${str_server}"
            list
                id serverList
                bounds ( x 130, y 176, width 170, height 100 )
                margin ( x 4, y 2 )
                rowHeight 20
                font default_small
                bgColor "#0A1018FF"
                border thinGrayFlat
                column ( type string, width 100 )
            label
                id accountLabel
                bounds ( x 20, y 140, width 100, height 24 )
                align left
                text "${str_account}"
            edit
                id accEdit
                bounds ( x 130, y 140, width 170, height 22 )
                background
                    color "#202830FF"
                border sunken
                margin ( x 4, y 0 )
                englishOnly
                action ( login )
            label
                id passwordLabel
                bounds ( x 20, y 104, width 100, height 24 )
                align left
                text "${str_password}"
            edit
                id pwdEdit
                bounds ( x 130, y 104, width 170, height 22 )
                background
                    color "#202830FF"
                border sunken
                margin ( x 4, y 0 )
                password "*"
                englishOnly
                action ( login )
            button
                id loginBtn
                bounds ( x 60, y 20, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_login}"
                action ( login )
            button
                id exitBtn
                bounds ( x 170, y 20, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_exit}"
                action ( exit )
        window
            id carNameWin
            popup modeless
            bounds ( x 352, y 560, width 320, height 28 )
            label
                id loginCarNameLabel
                bounds ( x 0, y 0, width 320, height 28 )
                align center
        # The error window: its text says what went wrong; OK closes it.
        window
            id loginErrorWin2
            bounds ( x 312, y 300, width 400, height 140 )
            background
                tiledImage
                    ref windowFrame
            label
                id errorStatic2
                bounds ( x 16, y 60, width 368, height 60 )
                align center
            button
                id errorOkBtn2
                bounds ( x 160, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( closeModal )
        # The login's progress; Cancel closes the connections.
        window
            id loginWaitingWin
            bounds ( x 312, y 300, width 400, height 140 )
            background
                tiledImage
                    ref windowFrame
            label
                id waitingStatic
                bounds ( x 16, y 60, width 368, height 60 )
                align center
            button
                id waitingCancelBtn
                bounds ( x 160, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_cancel}"
                action ( disconnect )
        # A new account names its driver; the name goes to the server.
        window
            id newbieWin
            focus nameEdit
            bounds ( x 312, y 280, width 400, height 170 )
            background
                tiledImage
                    ref windowFrame
            label
                id namePrompt
                bounds ( x 16, y 120, width 368, height 24 )
                align center
                text "${str_enter_player_name}"
            edit
                id nameEdit
                bounds ( x 50, y 80, width 300, height 22 )
                background
                    color "#202830FF"
                border sunken
                margin ( x 4, y 0 )
                action ( update_user_name )
            button
                id nameOkBtn
                bounds ( x 110, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( update_user_name )
            button
                id nameExitBtn
                bounds ( x 210, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_exit}"
                action ( exit )
        versionWindow
            id versionWin
            popup modeless
            bounds
                x 872
                y 8
                width 144
                height 20
            label
                id version
                style label
                bounds
                    x 0
                    y 0
                    width 144
                    height 20
                align right
                font default_small
    scene
        id newGarage
        dimension ( 1024, 768 )
        tooltip
            width 200
            list
                style tooltip
                margin
                    x 4
                    y 2
                pageSize 12
                background
                    color "#F0F0E0F0"
                border thinGrayFlat
        render
            car car.sample
        camera
            sequence
                fps 30
                key
                    frame 0
                    x 0
                    y -6
                    z 1.6
                    rotx -80
                key
                    frame 300
                    x 4.5
                    y -4.5
                    z 1.4
                    rotx -82
                    rotz -45
                key
                    frame 600
                    x 6
                    y 0
                    z 1.8
                    rotx -78
                    rotz -90
        newGarageWindow
            id garageWin
            popup modeless
            bounds
                x 0
                y 0
                width 1024
                height 96
        myCarListWindow
            id myCarListWin
            popup modeless
            bounds
                x 8
                y 104
                width 240
                height 560
        carInfoWindow
            id carInfoWin
            popup modeless
            bounds
                x 776
                y 104
                width 240
                height 320
        newLicenseWindow
            id licenseWin
            bounds
                x 192
                y 120
                width 640
                height 520
    scene
        id license
        dimension ( 1024, 768 )
        tooltip
            width 200
            list
                style tooltip
                margin
                    x 4
                    y 2
                pageSize 12
                background
                    color "#F0F0E0F0"
                border thinGrayFlat
        # The licence centre: the tests of the game's data with their best medals; Start drives
        # the chosen one, the garage button leaves.
        window
            id licenseSelectWin
            bounds ( x 212, y 150, width 600, height 460 )
            background
                tiledImage
                    ref windowFrame
            label
                id selectTitle
                bounds ( x 0, y 410, width 600, height 36 )
                align center
                font title
                text "${str_license_title}"
                shadow drop
            list
                id missionList
                bounds ( x 30, y 150, width 540, height 240 )
                margin ( x 6, y 4 )
                rowHeight 28
                bgColor "#0A1018FF"
                border thinGrayFlat
                column ( type string, width 72 )
                column ( type string, width 28 )
                action ( missionChosen )
            label
                id missionDescLabel
                bounds ( x 30, y 70, width 540, height 60 )
                align center
                shadow drop
            button
                id licenseStartBtn
                bounds ( x 170, y 20, width 120, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_license_start}"
                action ( startMission )
            button
                id licenseGarageBtn
                bounds ( x 310, y 20, width 120, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_license_garage}"
                action ( exit )
        # The test's head-up display: the current objective, laps and times, the trophy limits.
        window
            id licenseHudWin
            popup modeless
            bounds ( x 0, y 668, width 1024, height 100 )
            background
                color "#10182898"
            label
                id licenseText
                bounds ( x 16, y 56, width 700, height 34 )
                align left
                shadow drop
            label
                id lapTitle
                bounds ( x 720, y 56, width 40, height 34 )
                align left
                text "Lap"
                shadow drop
            label
                id curLapLabel
                bounds ( x 760, y 56, width 24, height 34 )
                align right
                text "1"
                shadow drop
            label
                id lapSlash
                bounds ( x 784, y 56, width 12, height 34 )
                align center
                text "/"
                shadow drop
            label
                id totalLapLabel
                bounds ( x 796, y 56, width 24, height 34 )
                align left
                text "1"
                shadow drop
            label
                id currentLapTime
                bounds ( x 830, y 56, width 180, height 34 )
                align right
                text "-:--.---"
                shadow drop
            label
                id totalTime
                bounds ( x 830, y 14, width 180, height 40 )
                align right
                font title
                text "-:--.---"
                shadow drop
            label
                id goldTitle
                bounds ( x 16, y 12, width 60, height 28 )
                align left
                text "${str_license_gold}"
                shadow drop
            label
                id bestLapTime1
                bounds ( x 76, y 12, width 100, height 28 )
                align left
                shadow drop
            label
                id silverTitle
                bounds ( x 186, y 12, width 60, height 28 )
                align left
                text "${str_license_silver}"
                shadow drop
            label
                id bestLapTime2
                bounds ( x 246, y 12, width 100, height 28 )
                align left
                shadow drop
            label
                id bronzeTitle
                bounds ( x 356, y 12, width 60, height 28 )
                align left
                text "${str_license_bronze}"
                shadow drop
            label
                id bestLapTime3
                bounds ( x 416, y 12, width 100, height 28 )
                align left
                shadow drop
            label
                id bestTitle
                bounds ( x 536, y 12, width 90, height 28 )
                align left
                text "${str_license_best}"
                shadow drop
            label
                id bestLapTimeMe
                bounds ( x 626, y 12, width 100, height 28 )
                align left
                shadow drop
            label
                id recordTitle
                bounds ( x 716, y 12, width 60, height 28 )
                align left
                text "${str_license_record}"
                shadow drop
            label
                id myBestRecord
                bounds ( x 776, y 12, width 100, height 28 )
                align left
                shadow drop
        # The mission's conditions with their state.
        window
            id licenseConditionWin
            popup modeless
            bounds ( x 8, y 528, width 420, height 132 )
            background
                color "#10182880"
            label
                id conditionTitle
                bounds ( x 8, y 100, width 400, height 26 )
                align left
                text "${str_license_conditions}"
                shadow drop
            list
                id questConditionList
                bounds ( x 8, y 8, width 404, height 88 )
                margin ( x 4, y 2 )
                rowHeight 22
                select none
                column ( type string, width 100 )
        window
            id raceReadyWin
            bounds ( x 412, y 424, width 200, height 120 )
            background
                color "#10182880"
            label
                id timeToStartLabel
                bounds ( x 0, y 20, width 200, height 80 )
                align center
                font title
                text "5"
                shadow drop
        window
            id licenseSuccessWin
            bounds ( x 312, y 280, width 400, height 180 )
            background
                tiledImage
                    ref windowFrame
            label
                id successTitle
                bounds ( x 0, y 126, width 400, height 40 )
                align center
                font title
                text "${str_license_success}"
                shadow drop
            label
                id trophyLabel
                bounds ( x 0, y 76, width 400, height 44 )
                align center
                font title
                shadow drop
            label
                id successHint
                bounds ( x 16, y 16, width 368, height 48 )
                align center
                text "${str_license_success_hint}"
                shadow drop
        window
            id licenseFailWin
            bounds ( x 312, y 280, width 400, height 180 )
            background
                tiledImage
                    ref windowFrame
            label
                id failTitle
                bounds ( x 0, y 110, width 400, height 44 )
                align center
                font title
                text "${str_license_fail}"
                shadow drop
            label
                id failHint
                bounds ( x 16, y 16, width 368, height 60 )
                align center
                text "${str_license_fail_hint}"
                shadow drop
        # The menu after a run or on Esc.
        window
            id licenseMenuWin
            bounds ( x 382, y 170, width 260, height 368 )
            background
                tiledImage
                    ref windowFrame
            label
                id menuTitle
                bounds ( x 0, y 324, width 260, height 34 )
                align center
                font title
                text "${str_license_menu}"
                shadow drop
            button
                id licenseResumeBtn
                bounds ( x 30, y 244, width 200, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_license_resume}"
                action ( cancel )
            button
                id licenseRetryMission
                bounds ( x 30, y 206, width 200, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_license_retry}"
                action ( retry )
            button
                id licenseNextMission
                bounds ( x 30, y 168, width 200, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_license_next}"
                action ( nextMission )
            button
                id licenseListBtn
                bounds ( x 30, y 130, width 200, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_license_title}"
                action ( selectMission )
            button
                id licenseQuestBtn
                bounds ( x 30, y 16, width 200, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_quest_window}"
                action ( showQuests )
            button
                id licenseExitBtn
                bounds ( x 30, y 92, width 200, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_license_exit}"
                action ( exit )
            button
                id licenseQuitBtn
                bounds ( x 30, y 54, width 200, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_license_quit}"
                action ( quit )
        # The player's quests: the list, the chosen quest's goal and follow-ups or its rewards.
        questWindow
            id questWin
            bounds ( x 112, y 84, width 800, height 600 )
            background
                tiledImage
                    ref windowFrame
            label
                id questWindowTitle
                bounds ( x 0, y 556, width 800, height 34 )
                align center
                font title
                text "${str_quest_window}"
                shadow drop
            list
                id questCatalogList
                bounds ( x 16, y 60, width 320, height 480 )
                margin ( x 4, y 2 )
                rowHeight 24
                bgColor "#0A1018FF"
                border thinGrayFlat
                column ( type string, width 70 )
                column ( type string, width 30 )
            label
                id questTitleLabel
                bounds ( x 352, y 510, width 432, height 30 )
                align left
                font title
                shadow drop
            window
                id objectiveWin
                bounds ( x 352, y 60, width 432, height 440 )
                bgColor "#D8DCE0FF"
                list
                    id objectiveDescList
                    bounds ( x 8, y 8, width 416, height 424 )
                    margin ( x 4, y 2 )
                    rowHeight 22
                    select none
                    wrap auto
                    column ( type string, width 100 )
            window
                id rewardWin
                bounds ( x 352, y 60, width 432, height 440 )
                bgColor "#D8DCE0FF"
                list
                    id rewardDescList
                    bounds ( x 8, y 340, width 416, height 92 )
                    margin ( x 4, y 2 )
                    rowHeight 22
                    select none
                    wrap auto
                    column ( type string, width 100 )
                label
                    id rewardMoneyLabel
                    bounds ( x 8, y 300, width 416, height 28 )
                    align left
                    fgColor "#202020FF"
                label
                    id rewardOptionDescLabel
                    bounds ( x 8, y 260, width 416, height 28 )
                    align left
                    fgColor "#202020FF"
                button
                    id reward1
                    bounds ( x 8, y 210, width 416, height 28 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text ""
                    action ( chooseReward )
                button
                    id reward2
                    bounds ( x 8, y 176, width 416, height 28 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text ""
                    action ( chooseReward )
                button
                    id reward3
                    bounds ( x 8, y 142, width 416, height 28 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text ""
                    action ( chooseReward )
                button
                    id rewardBtn
                    bounds ( x 156, y 16, width 120, height 28 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_quest_claim}"
                    action ( claimReward )
            button
                id questCloseBtn
                bounds ( x 340, y 16, width 120, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_close}"
                action ( closeModal )
    scene
        id racing
        dimension ( 1024, 768 )
        # The view's field of view (degrees) and the racing camera: the follow views' distances
        # behind and heights above the car, and where they look (metres ahead, above).
        fov 45
        window
            id racingViewWin
            popup modeless
            bounds
                x 0
                y 0
                width 1024
                height 768
            racingCamera
                id racingCamera
                bounds
                    x 0
                    y 0
                    width 1024
                    height 768
                cameraDistance 7.0
                cameraLongDistance 10.0
                cameraHeight 2.2
                cameraLongHeight 3.0
                targetDistance 6.0
                targetHeight 0.6
        tooltip
            width 200
            list
                style tooltip
                margin
                    x 4
                    y 2
                pageSize 12
                background
                    color "#F0F0E0F0"
                border thinGrayFlat
        rankWindow
            id rankWin
            popup modeless
            bounds
                x 8
                y 520
                width 200
                height 240
        resultsWindow
            id resultsWin
            bounds
                x 212
                y 184
                width 600
                height 400
            background
                color "#101828C0"
            label
                id resultsTitle
                bounds
                    x 0
                    y 360
                    width 600
                    height 30
                align center
                text "${str_race_results}"
                shadow drop
            label
                id resultsRow1
                bounds
                    x 20
                    y 304
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow2
                bounds
                    x 20
                    y 278
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow3
                bounds
                    x 20
                    y 252
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow4
                bounds
                    x 20
                    y 226
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow5
                bounds
                    x 20
                    y 200
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow6
                bounds
                    x 20
                    y 174
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow7
                bounds
                    x 20
                    y 148
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow8
                bounds
                    x 20
                    y 122
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow9
                bounds
                    x 20
                    y 96
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow10
                bounds
                    x 20
                    y 70
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow11
                bounds
                    x 20
                    y 44
                    width 560
                    height 24
                text ""
                shadow drop
            label
                id resultsRow12
                bounds
                    x 20
                    y 18
                    width 560
                    height 24
                text ""
                shadow drop
        # The race's windows: the transfer of best runs, the countdown and the start, the laps, the gaps at checkpoints, the best laps, the wrong-way hint, the final lap, the team scores and the wait for the race end.
        window
            id taTransferWin
            bounds
                x 312
                y 344
                width 400
                height 80
            background
                color "#10182880"
            label
                id transferLabel
                bounds
                    x 0
                    y 40
                    width 400
                    height 30
                align center
                text "${str_race_transfer}"
                shadow drop
        window
            id raceReadyWin
            bounds
                x 412
                y 424
                width 200
                height 120
            background
                color "#10182880"
            label
                id timeToStartLabel
                bounds
                    x 0
                    y 20
                    width 200
                    height 80
                align center
                font title
                text "5"
                shadow drop
        window
            id startSignWin
            bounds
                x 362
                y 444
                width 300
                height 80
            background
                color "#10182880"
            label
                id startSignLabel
                bounds
                    x 0
                    y 10
                    width 300
                    height 60
                align center
                font title
                text "${str_race_go}"
                shadow drop
        window
            id bestRecordsWin
            bounds
                x 8
                y 8
                width 240
                height 100
            background
                color "#10182880"
            label
                id bestRecordsLabel
                bounds
                    x 0
                    y 60
                    width 240
                    height 30
                align center
                text "${str_race_best_records}"
                shadow drop
        window
            id lapWin
            popup modeless
            bounds
                x 8
                y 700
                width 160
                height 60
            background
                color "#10182880"
            label
                id lapTitle
                bounds
                    x 0
                    y 30
                    width 80
                    height 30
                align center
                text "${str_race_lap}"
                shadow drop
            label
                id lapLabel
                bounds
                    x 80
                    y 30
                    width 30
                    height 30
                align center
                text "1"
                shadow drop
            label
                id lapCountLabel
                bounds
                    x 120
                    y 30
                    width 30
                    height 30
                align center
                text "3"
                shadow drop
        window
            id finalLapWin
            bounds
                x 362
                y 600
                width 300
                height 60
            background
                color "#10182880"
            label
                id finalLapLabel
                bounds
                    x 0
                    y 10
                    width 300
                    height 40
                align center
                text "${str_race_final_lap}"
                shadow drop
        window
            id gapWin
            bounds
                x 776
                y 600
                width 240
                height 100
            background
                color "#10182880"
            label
                id leaderGapLabel
                bounds
                    x 0
                    y 66
                    width 240
                    height 30
                align center
                text ""
                shadow drop
            label
                id foreGapLabel
                bounds
                    x 0
                    y 36
                    width 240
                    height 30
                align center
                text ""
                shadow drop
            label
                id backGapLabel
                bounds
                    x 0
                    y 6
                    width 240
                    height 30
                align center
                text ""
                shadow drop
        window
            id bestLapWin
            popup modeless
            bounds
                x 816
                y 700
                width 200
                height 64
            background
                color "#10182880"
            label
                id bestLap1Label
                bounds
                    x 0
                    y 42
                    width 200
                    height 20
                align center
                text ""
                shadow drop
            label
                id bestLap2Label
                bounds
                    x 0
                    y 22
                    width 200
                    height 20
                align center
                text ""
                shadow drop
            label
                id bestLap3Label
                bounds
                    x 0
                    y 2
                    width 200
                    height 20
                align center
                text ""
                shadow drop
        window
            id reverseWarnWin
            bounds
                x 362
                y 520
                width 300
                height 60
            background
                color "#10182880"
            label
                id reverseWarnLabel
                bounds
                    x 0
                    y 10
                    width 300
                    height 40
                align center
                text "${str_race_wrong_way}"
                shadow drop
        window
            id signWin
            bounds
                x 462
                y 640
                width 100
                height 100
            background
                color "#10182880"
        window
            id teamPointWin
            bounds
                x 412
                y 700
                width 200
                height 60
            background
                color "#10182880"
            label
                id otherTeamLabel
                bounds
                    x 0
                    y 10
                    width 100
                    height 40
                align center
                text "0"
                shadow drop
            label
                id ownTeamLabel
                bounds
                    x 100
                    y 10
                    width 100
                    height 40
                align center
                text "0"
                shadow drop
        window
            id endingCountWin
            bounds
                x 362
                y 300
                width 300
                height 60
            background
                color "#10182880"
            label
                id endingCountLabel
                bounds
                    x 0
                    y 10
                    width 300
                    height 40
                align center
                text "${str_race_finished}"
                shadow drop
        rewardWindow
            id rewardWin
            bounds
                x 312
                y 234
                width 400
                height 300
    scene
        id replay
        dimension ( 1024, 768 )
        tooltip
            width 200
            list
                style tooltip
                margin
                    x 4
                    y 2
                pageSize 12
                background
                    color "#F0F0E0F0"
                border thinGrayFlat
        replayOptionWindow
            id replayOptionWin
            popup modeless
            bounds
                x 784
                y 8
                width 232
                height 360
    scene
        id debug
        dimension ( 1024, 768 )
        tooltip
            width 200
            list
                style tooltip
                margin
                    x 4
                    y 2
                pageSize 12
                background
                    color "#F0F0E0F0"
                border thinGrayFlat
        fixed
            posX 10
            posY -10
            posZ 6
            lookAtX 0
            lookAtY 0
            lookAtZ 0
            upX 0
            upY 0
            upZ 1
        # Starts an offline race against AI cars on the first course ("quickRace").
        window
            id quickRaceWin
            popup modeless
            bounds
                x 680
                y 470
                width 160
                height 48
            background
                tiledImage
                    ref windowFrame
            button
                id quickRaceBtn
                bounds
                    x 8
                    y 8
                    width 144
                    height 32
                buttonDef
                    normal btnN
                    over btnO
                    pushed btnP
                text "${str_quick_race}"
                noSound
                action ( quickRace )
        # The lobby: the channel list, and the race room it leads to (until the garage opens them).
        window
            id lobbyOpenWin
            popup modeless
            bounds ( x 680, y 410, width 160, height 48 )
            background
                tiledImage
                    ref windowFrame
            button
                id lobbyBtn
                bounds ( x 8, y 8, width 144, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_lobby_open}"
                noSound
                action ( lobby )
        # A page of the race rooms: join the chosen one, make one, page and refresh.
        newChannelListWindow
            id newChannelListWin
            bounds ( x 180, y 180, width 470, height 340 )
            background
                tiledImage
                    ref windowFrame
            label ( id channelListTitle, bounds ( x 12, y 306, width 446, height 24 ), align center, text "${str_channel_list_title}", shadow drop )
            list
                id channelList
                bounds ( x 20, y 76, width 430, height 220 )
                margin ( x 6, y 2 )
                rowHeight 26
                font default
                retainSel
                bgColor "#0A1018FF"
                background
                    color "#0A101880"
                border thinGrayFlat
                column ( type string, width 100 )
                grid ( color1 "#FFFFFF14", color2 "#00000028" )
            button ( id prevPageBtn, bounds ( x 20, y 44, width 40, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "<", noSound, action ( prevPage ) )
            label ( id pageLabel, bounds ( x 64, y 44, width 60, height 26 ), align center, text "1/1" )
            button ( id nextPageBtn, bounds ( x 128, y 44, width 40, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text ">", noSound, action ( nextPage ) )
            button ( id refreshBtn, bounds ( x 330, y 44, width 120, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_channel_refresh}", noSound, action ( refreshChannels ) )
            button ( id joinBtn, bounds ( x 20, y 10, width 140, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_channel_join}", noSound, action ( joinChannel ) )
            button ( id createBtn, bounds ( x 170, y 10, width 140, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_channel_create}", noSound, action ( quickCreate ) )
            button ( id closeListBtn, bounds ( x 330, y 10, width 120, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_close}", noSound, action ( closeWindow newChannelListWin ) )
        # The race room: the title and course, a card per seat (card 0 at the lower right), the
        # owner's start or the player's ready, and the way out.
        newChannelWindow
            id newChannelWin
            bounds ( x 170, y 110, width 600, height 480 )
            background
                tiledImage
                    ref windowFrame
            label ( id chTitleLabel, bounds ( x 20, y 440, width 560, height 28 ), align center, text "", shadow drop )
            label ( id courseLabel, bounds ( x 20, y 412, width 560, height 22 ), align center, font default_small, text "" )
            label ( id card0, bounds ( x 310, y 70, width 270, height 56 ), align center, bgColor "#0A1018C0", border thinGrayFlat, text "" )
            label ( id card1, bounds ( x 20, y 70, width 270, height 56 ), align center, bgColor "#0A1018C0", border thinGrayFlat, text "" )
            label ( id card2, bounds ( x 310, y 140, width 270, height 56 ), align center, bgColor "#0A1018C0", border thinGrayFlat, text "" )
            label ( id card3, bounds ( x 20, y 140, width 270, height 56 ), align center, bgColor "#0A1018C0", border thinGrayFlat, text "" )
            label ( id card4, bounds ( x 310, y 210, width 270, height 56 ), align center, bgColor "#0A1018C0", border thinGrayFlat, text "" )
            label ( id card5, bounds ( x 20, y 210, width 270, height 56 ), align center, bgColor "#0A1018C0", border thinGrayFlat, text "" )
            label ( id card6, bounds ( x 310, y 280, width 270, height 56 ), align center, bgColor "#0A1018C0", border thinGrayFlat, text "" )
            label ( id card7, bounds ( x 20, y 280, width 270, height 56 ), align center, bgColor "#0A1018C0", border thinGrayFlat, text "" )
            button ( id startBtn, bounds ( x 20, y 16, width 160, height 36 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_room_start}", noSound, action ( startRace ) )
            button ( id readyBtn, bounds ( x 20, y 16, width 160, height 36 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_room_ready_btn}", noSound, action ( toggleReady ) )
            button ( id exitBtn, bounds ( x 420, y 16, width 160, height 36 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_room_exit}", noSound, action ( exitRoom ) )
        # The options (O) and the player's music, the windows the garage shows.
        optionWindow ( id newOptionWin, ref newOptionWin )
        customMusicWindow ( id customMusicWin, ref customMusicWin )
        # The toolkit's sample: a framed window with labels in three alignments, shadowed texts,
        # an image turned and mirrored, an image under a text, each border style and the two
        # disabled looks (a label keeps its text; a widget without content is dimmed).
        debugWin
            id debugWin
            popup modeless
            bounds
                x 8
                y 8
                width 256
                height 128
            background
                tiledImage
                    ref windowFrame
            label
                id leftLabel
                bounds
                    x 8
                    y 100
                    width 76
                    height 20
                text Left
                shadow drop
            label
                id centerLabel
                bounds
                    x 90
                    y 100
                    width 76
                    height 20
                align center
                text Centre
                shadow outline
            label
                id rightLabel
                bounds
                    x 172
                    y 100
                    width 76
                    height 20
                align right
                fgColor "#FFD040FF"
                text Right
                shadow drop
            label
                id turnedImage
                bounds
                    x 12
                    y 34
                    width 32
                    height 60
                image
                    ref sampleTurned
            label
                id sampleComposite
                bounds
                    x 52
                    y 40
                    width 100
                    height 54
                composite
                    image
                        ref sampleImage
                    staticText
                        font default_small
                        align
                            h center
                            v bottom
                        shadow outline
                        str Sample
            label
                id flatBorder
                bounds
                    x 164
                    y 70
                    width 22
                    height 18
                background
                    color "#3A5A7AFF"
                border flat
            label
                id sunkenBorder
                bounds
                    x 192
                    y 70
                    width 22
                    height 18
                background
                    color "#3A5A7AFF"
                border sunken
            label
                id thinGrayFlatBorder
                bounds
                    x 220
                    y 70
                    width 22
                    height 18
                background
                    color "#3A5A7AFF"
                border thinGrayFlat
            label
                id blackFlatBorder
                bounds
                    x 164
                    y 44
                    width 22
                    height 18
                background
                    color "#3A5A7AFF"
                border blackFlat
            label
                id raisedBorder
                bounds
                    x 192
                    y 44
                    width 22
                    height 18
                background
                    color "#3A5A7AFF"
                border raised
            label
                id colorBorder
                bounds
                    x 220
                    y 44
                    width 22
                    height 18
                background
                    color "#3A5A7AFF"
                border
                    color
                        upperLeft "#FFD040FF"
                        lowerRight "#C04020FF"
                        thick 2
            label
                id disabledLabel
                bounds
                    x 8
                    y 8
                    width 120
                    height 20
                fgColor "#B0B0B0FF"
                text Disabled
                enable false
            window
                id disabledBox
                visible
                bounds
                    x 164
                    y 12
                    width 78
                    height 22
                bgColor "#80C0FFFF"
                enable false
        # A movable window that comes to the front when clicked, with a button that opens the
        # modal dialog below and a button that glows under the pointer (it has no over image).
        window
            id toolWin
            popup modeless
            movable
            frontable
            bounds
                x 280
                y 8
                width 300
                height 128
            background
                tiledImage
                    ref windowFrame
            label
                id toolTitle
                bounds
                    x 12
                    y 92
                    width 276
                    height 24
                align center
                text "${str_tools}"
                shadow drop
            button
                id openDialogBtn
                bounds
                    x 12
                    y 40
                    width 130
                    height 32
                buttonDef
                    normal btnN
                    over btnO
                    pushed btnP
                text "${str_open_dialog}"
                noSound
                action ( openModal dialogWin )
            button
                id glowBtn
                bounds
                    x 158
                    y 40
                    width 130
                    height 32
                buttonDef
                    normal btnN
                    pushed btnP
                text "${str_glow}"
                noSound
        # Opened by "openDialogBtn"; its title shows a tooltip, its button closes it.
        window
            id dialogWin
            bounds
                x 312
                y 284
                width 400
                height 200
            background
                tiledImage
                    ref windowFrame
            label
                id dialogTitle
                bounds
                    x 20
                    y 150
                    width 360
                    height 28
                align center
                font default_big
                text "${str_title}"
                shadow drop
                tooltip
                    str "${str_title_tip}"
                    anchor B2T
            label
                id dialogText
                bounds
                    x 20
                    y 96
                    width 360
                    height 24
                align center
                text "${str_dialog_text}"
            button
                id closeBtn
                bounds
                    x 140
                    y 24
                    width 120
                    height 32
                buttonDef
                    normal btnN
                    over btnO
                    pushed btnP
                text "${str_close}"
                noSound
                action ( closeModal )
        # Keyboard and controller navigation. "navWin" holds a grid: a row of buttons, the sample
        # list beside a value bar, and a nested grid of level 1 ("navInner") entered downwards and
        # left by Escape. Its right side continues in "navSide" and comes back ("cyclic"). The
        # list shows text and image columns, a separator, a disabled row (the scene disables the
        # row whose first cell is "${str_nav_row_off}"), grid colours and emotion icons; "navSide"
        # scrolls twenty labels with a scroll bar that hides itself when everything fits.
        window
            id navWin
            popup modeless
            bounds
                x 8
                y 160
                width 424
                height 300
            background
                tiledImage
                    ref windowFrame
            anchorNode
                coupling
                    right
                        window navSide
                        cyclic
                    down
                        window navInner
            label ( id navTitle, bounds ( x 12, y 266, width 400, height 24 ), align center, text "${str_nav_title}", shadow drop )
            button
                id navFirst
                bounds ( x 12, y 230, width 124, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_nav_first}"
                noSound
                onSelect over
                anchor ( r 0, c 0 )
            button
                id navSecond
                bounds ( x 150, y 230, width 124, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_nav_second}"
                noSound
                onSelect over
                anchor ( r 0, c 1 )
            button
                id navThird
                bounds ( x 288, y 230, width 124, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_nav_third}"
                noSound
                onSelect over
                anchor ( r 0, c 2 )
            list
                id navList
                bounds ( x 12, y 100, width 268, height 120 )
                anchor ( r 1, c 0 )
                margin ( x 4, y 2 )
                rowHeight 20
                font default_small
                retainSel
                bgColor "#0A1018FF"
                background
                    color "#0A101880"
                border thinGrayFlat
                column ( type string, width 70 )
                column ( type image, width 30, align center, size ( y 80 ) )
                scrollBar ( width "6" )
                grid ( color1 "#FFFFFF14", color2 "#00000028" )
                disabledColor "#7A7A7AFF"
                showEmotionIcon
                imageList
                    smile ( name smile, path ( image ( file Interface/Emotion/smile.tex ) ) )
                    frown ( name frown, path ( image ( file Interface/Emotion/frown.tex ) ) )
                text ( "${str_nav_row_1}", smile )
                text ( "${str_nav_row_2}", frown )
                text ( "${str_nav_row_3}", smile )
                text ( "&-" )
                text ( "${str_nav_row_off}", frown )
                text ( "${str_nav_row_chat}" )
                text ( "${str_nav_row_4}", smile )
                text ( "${str_nav_row_5}", frown )
                rButtonAction ( listMenu ( at ( x 0, y 0 ) ) )
            label ( id navLevelTitle, bounds ( x 292, y 196, width 120, height 18 ), font default_small, text "${str_nav_level}" )
            scroll
                id navLevel
                type hori
                bounds ( x 292, y 174, width 120, height 16 )
                mimicNumberSlider
                anchor ( r 1, c 1 )
            card
                id navCard
                bounds ( x 332, y 112, width 40, height 24 )
                cardDef ( normal btnN, over btnO, pushed btnP )
                background
                    image
                        ref btnO
            window
                id navInner
                visible
                bounds ( x 12, y 12, width 400, height 78 )
                bgColor "#1C2A3AC0"
                border thinGrayFlat
                anchorNode
                    level 1
                    escape navWin
                    coupling ( up ( window navWin ) )
                label ( id navInnerTitle, bounds ( x 8, y 52, width 384, height 20 ), font default_small, text "${str_nav_inner}" )
                button
                    id navInnerA
                    bounds ( x 8, y 12, width 120, height 28 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_nav_inner_a}"
                    noSound
                    onSelect over
                    anchor ( r 0, c 0 )
                button
                    id navInnerB
                    bounds ( x 140, y 12, width 120, height 28 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_nav_inner_b}"
                    noSound
                    onSelect over
                    anchor ( r 0, c 1 )
                button
                    id navInnerC
                    bounds ( x 272, y 12, width 120, height 28 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_nav_inner_c}"
                    noSound
                    onSelect over
                    anchor ( r 0, c 2 )
        window
            id navSide
            popup modeless
            bounds
                x 440
                y 160
                width 220
                height 300
            background
                tiledImage
                    ref windowFrame
            anchorNode ( )
            label ( id navSideTitle, bounds ( x 8, y 266, width 204, height 24 ), align center, text "${str_nav_side}", shadow drop )
            scrollWindow
                id navScroll
                visible
                bounds ( x 12, y 16, width 176, height 240 )
                topMargin 4
                autoHideScrollBar
                label ( id navLine1, bounds ( x 4, y 456, width 164, height 20 ), text "${str_nav_line} 1", onSelect gradation, anchor ( r 0, c 0 ) )
                label ( id navLine2, bounds ( x 4, y 432, width 164, height 20 ), text "${str_nav_line} 2", onSelect gradation, anchor ( r 1, c 0 ) )
                label ( id navLine3, bounds ( x 4, y 408, width 164, height 20 ), text "${str_nav_line} 3", onSelect gradation, anchor ( r 2, c 0 ) )
                label ( id navLine4, bounds ( x 4, y 384, width 164, height 20 ), text "${str_nav_line} 4", onSelect gradation, anchor ( r 3, c 0 ) )
                label ( id navLine5, bounds ( x 4, y 360, width 164, height 20 ), text "${str_nav_line} 5", onSelect gradation, anchor ( r 4, c 0 ) )
                label ( id navLine6, bounds ( x 4, y 336, width 164, height 20 ), text "${str_nav_line} 6", onSelect gradation, anchor ( r 5, c 0 ) )
                label ( id navLine7, bounds ( x 4, y 312, width 164, height 20 ), text "${str_nav_line} 7", onSelect gradation, anchor ( r 6, c 0 ) )
                label ( id navLine8, bounds ( x 4, y 288, width 164, height 20 ), text "${str_nav_line} 8", onSelect gradation, anchor ( r 7, c 0 ) )
                label ( id navLine9, bounds ( x 4, y 264, width 164, height 20 ), text "${str_nav_line} 9", onSelect gradation, anchor ( r 8, c 0 ) )
                label ( id navLine10, bounds ( x 4, y 240, width 164, height 20 ), text "${str_nav_line} 10", onSelect gradation, anchor ( r 9, c 0 ) )
                label ( id navLine11, bounds ( x 4, y 216, width 164, height 20 ), text "${str_nav_line} 11", onSelect gradation, anchor ( r 10, c 0 ) )
                label ( id navLine12, bounds ( x 4, y 192, width 164, height 20 ), text "${str_nav_line} 12", onSelect gradation, anchor ( r 11, c 0 ) )
                label ( id navLine13, bounds ( x 4, y 168, width 164, height 20 ), text "${str_nav_line} 13", onSelect gradation, anchor ( r 12, c 0 ) )
                label ( id navLine14, bounds ( x 4, y 144, width 164, height 20 ), text "${str_nav_line} 14", onSelect gradation, anchor ( r 13, c 0 ) )
                label ( id navLine15, bounds ( x 4, y 120, width 164, height 20 ), text "${str_nav_line} 15", onSelect gradation, anchor ( r 14, c 0 ) )
                label ( id navLine16, bounds ( x 4, y 96, width 164, height 20 ), text "${str_nav_line} 16", onSelect gradation, anchor ( r 15, c 0 ) )
                label ( id navLine17, bounds ( x 4, y 72, width 164, height 20 ), text "${str_nav_line} 17", onSelect gradation, anchor ( r 16, c 0 ) )
                label ( id navLine18, bounds ( x 4, y 48, width 164, height 20 ), text "${str_nav_line} 18", onSelect gradation, anchor ( r 17, c 0 ) )
                label ( id navLine19, bounds ( x 4, y 24, width 164, height 20 ), text "${str_nav_line} 19", onSelect gradation, anchor ( r 18, c 0 ) )
                label ( id navLine20, bounds ( x 4, y 0, width 164, height 20 ), text "${str_nav_line} 20", onSelect gradation, anchor ( r 19, c 0 ) )
            scroll
                id navScrollBar
                assoc navScroll
                bounds ( x 192, y 16, width 16, height 240 )
        # ---- Text entry and widget animations ----
        # The edit fields of each kind: plain with a placeholder and the input method's
        # indicator, a password, English only, read-only, and a multi-line box that takes Enter.
        window
            id editWin
            popup modeless
            bounds
                x 8
                y 548
                width 500
                height 212
            background
                tiledImage
                    ref windowFrame
            edit
                id plainEdit
                bounds
                    x 12
                    y 176
                    width 300
                    height 22
                background
                    color "#202830FF"
                border sunken
                margin
                    x 4
                    y 0
                emptyText
                    str "${str_edit_hint}"
                    color "#8090A0FF"
                ime
                    english
                        select
                            image
                                ref imeEnglish
                        focus
                            image
                                ref imeEnglish
                    native
                        select
                            image
                                ref imeNative
                        focus
                            image
                                ref imeNative
                    margin 1
                typeAction ( editTyped )
                commitAction ( editCommitted )
            edit
                id passwordEdit
                bounds
                    x 12
                    y 146
                    width 300
                    height 22
                background
                    color "#202830FF"
                border sunken
                password "*"
                text secret
            edit
                id englishEdit
                bounds
                    x 12
                    y 116
                    width 300
                    height 22
                background
                    color "#202830FF"
                border sunken
                englishOnly
                text "English only"
            edit
                id readOnlyEdit
                bounds
                    x 12
                    y 86
                    width 300
                    height 22
                background
                    color "#303030FF"
                border sunken
                readOnly
                text "Read only"
            edit
                id multiEdit
                bounds
                    x 12
                    y 10
                    width 476
                    height 68
                background
                    color "#202830FF"
                border sunken
                multiline
                acceptReturn
                margin
                    x 4
                    y 2
                text "A multi-line box wraps its text at the right edge and takes Enter as a new line; the scroll follows the caret."
        # One widget per animation class, each playing as the window opens.
        window
            id animWin
            popup modeless
            bounds
                x 520
                y 548
                width 496
                height 212
            background
                tiledImage
                    ref windowFrame
            label
                id blinkLabel
                bounds
                    x 12
                    y 176
                    width 110
                    height 22
                text Blink
                anim
                    type blinkHide
                    count 100
                    lastState true
            label
                id slideLabel
                bounds
                    x 130
                    y 176
                    width 110
                    height 22
                text Slide
                anim
                    type trans
                    offset
                        x 100
                        y 0
                    duration 500
                    delay 300
            label
                id fadeLabel
                bounds
                    x 250
                    y 176
                    width 110
                    height 22
                text Fade
                background
                    color "#3A5A7AFF"
                anim
                    type alpha
                    duration 1500
                    target background
                    alpha
                        div ( elapsed, duration )
            label
                id zoomLabel
                bounds
                    x 370
                    y 176
                    width 110
                    height 22
                align center
                text Zoom
                background
                    color "#7A5A3AFF"
                anim
                    type zoom
                    duration 1200
                    ratio
                        div ( elapsed, duration )
            label
                id fontLabel
                bounds
                    x 12
                    y 120
                    width 140
                    height 40
                text Font
                anim
                    type fontsize
                    duration 2000
                    fontprefix default
                    fontsize
                        18
            label
                id wipeLabel
                bounds
                    x 160
                    y 130
                    width 150
                    height 22
                text Wipe
                background
                    color "#3A7A5AFF"
                anim
                    type grad
                    start right
                    duration 1500
                    ratio
                        div ( elapsed, duration )
            label
                id effectLabel
                bounds
                    x 320
                    y 130
                    width 160
                    height 22
                text Sparkle
                anim
                    type effect
                    effect uiSparkle
                    duration 800
            label
                id keyFrameLabel
                bounds
                    x 12
                    y 12
                    width 128
                    height 96
                anim
                    type keyFrame
                    fps 10
                    endAt 20
                    keys
                        key
                            frame 0
                            image Interface/sample.tex
                        key
                            frame 5
                            image Interface/button.tex
                        key
                            frame 10
                            image Interface/ime.tex
        # ---- The widget gallery (G opens and closes it) ----
        # One widget of each class, its values set by the scene as it opens: a list of item
        # windows, tabs over framed pages, a grid of labels and buttons, a lap time in image
        # digits, a price, a spin, level meters, a drop-down, check boxes, a value slider and a
        # scrub. A right click on "galleryList" opens "galleryMenu". Along the bottom (y 8 to 116):
        # a dynamic window with two layouts, a split window with two separators, a progress bar, a
        # toggle, a colour swatch (a click opens its picker) and an effect view.
        window
            id galleryWin
            bounds ( x 192, y 144, width 640, height 480 )
            background
                tiledImage
                    ref windowFrame
            label ( id galleryTitle, bounds ( x 12, y 446, width 616, height 24 ), align center, text "Widget gallery", shadow drop )
            label ( id galleryWListTitle, bounds ( x 12, y 420, width 200, height 18 ), font default_small, text "Item list" )
            wlist
                id galleryWList
                bounds ( x 12, y 276, width 200, height 140 )
                bgColor "#0A101880"
                border thinGrayFlat
                item
                    window
                        visible
                        bounds ( x 4, width 192, height 40 )
                        bgColor "#2A3A4AFF"
                        label ( bounds ( x 6, y 10, width 100, height 20 ), text "Item" )
                        button
                            id galleryItemBuy
                            bounds ( x 116, y 6, width 70, height 28 )
                            buttonDef ( normal btnN, over btnO, pushed btnP )
                            text "Buy"
                            noSound
                            action ( buy )
                separator
                    label ( bounds ( x 4, width 192, height 4 ), background ( color "#FFD04080" ) )
                empty
                    label ( bounds ( x 4, y 60, width 192, height 20 ), align center, text "Nothing here" )
                numItems 3
            label ( id galleryListTitle, bounds ( x 12, y 248, width 200, height 18 ), font default_small, text "List: right click for the menu" )
            list
                id galleryList
                bounds ( x 12, y 124, width 200, height 120 )
                margin ( x 4, y 2 )
                rowHeight 20
                font default_small
                bgColor "#0A1018FF"
                background
                    color "#0A101880"
                border thinGrayFlat
                column ( type string, width 60 )
                column ( type string, width 40 )
                grid ( color1 "#FFFFFF14", color2 "#00000028" )
                text ( "Harbour", "2 laps" )
                text ( "Hill road", "3 laps" )
                text ( "City ring", "5 laps" )
                rButtonAction ( popupMenu galleryMenu )
            tabbedWindow
                id galleryTabs
                visible
                bounds ( x 224, y 260, width 200, height 178 )
                bgColor "#A0B0C0FF"
                tabStyle
                    position topMost
                    size ( width 62, height 22 )
                    startMargin 4
                    margin 2
                    extend ( left 0, right 0, bottom 1, top 1 )
                    active ( color "#3A5A7AFF" )
                    normal ( color "#1C2A3AFF" )
                    tab ( id galleryTab1, windowId galleryPage1, text "One" )
                    tab ( id galleryTab2, windowId galleryPage2, text "Two" )
                    tab ( id galleryTab3, windowId galleryPage3, text "Three" )
                window
                    id galleryPage1
                    background ( tabbedImage ( ref windowFrame ) )
                    label ( bounds ( x 12, y 110, width 176, height 20 ), align center, text "First page" )
                window
                    id galleryPage2
                    background ( tabbedImage ( ref windowFrame ) )
                    label ( bounds ( x 12, y 110, width 176, height 20 ), align center, text "Second page" )
                window
                    id galleryPage3
                    background ( tabbedImage ( ref windowFrame ) )
                    label ( bounds ( x 12, y 110, width 176, height 20 ), align center, text "Third page" )
            gridWindow
                id galleryGrid
                visible
                bounds ( x 224, y 124, width 200, height 124 )
                bgColor "#1C2A3AC0"
                border thinGrayFlat
                cells
                    numCols 3
                    next 30
                    anchorTop ( r 0, c 0 )
                    column0 ( class title )
                    column1 ( class staticText, offset 8, bounds ( width 110, height 20 ), font default_small )
                    column2 ( class button, offset 122, bounds ( width 70, height 24 ), align center, buttonDef ( normal btnN, over btnO, pushed btnP ), noSound, action ( gridGo ) )
                item ( harbour, col1 "Harbour sprint", col2 "Go" )
                item ( hill, col1 "Hill climb", col2 "Go" )
                item ( ring, col1 "City ring", col2 "Go" )
            label ( id galleryTimeTitle, bounds ( x 436, y 420, width 192, height 18 ), font default_small, text "Lap time, price" )
            imageTime
                id galleryTime
                style digits
                bounds ( x 436, y 388, width 192, height 24 )
                align right
                text "--:--.---"
            price
                id galleryPrice
                bounds ( x 436, y 358, width 192, height 20 )
                moneyImage moneyIcon
                cashImage cashIcon
                align right
                staticText ( font default, color "#FFE080FF" )
            spin
                id gallerySpin
                bounds ( x 436, y 326, width 192, height 24 )
                margin ( x 2, y 2 )
                alwaysShowButtons
                label ( font default, align center )
                item ( text "Easy", value easy )
                item ( text "Normal", value normal, selected )
                item ( text "Hard", value hard )
            gauge
                id galleryGauge
                bounds ( x 436, y 252, width 24, height 66 )
                properties
                    step 10
                    value ( low 0, high 100 )
                    color ( low "#20C040FF", high "#F04020FF" )
            label ( id galleryGaugesTitle, bounds ( x 470, y 298, width 158, height 18 ), font default_small, text "Before and after" )
            gauge2
                id galleryGaugeOver
                bounds ( x 470, y 278, width 158, height 14 )
                background ( color "#101820FF" )
                minValue 0
                maxValue 100
                fgColor "#7090B0FF"
                overColor "#40E060FF"
                underColor "#E04040FF"
                blinkColor "#FFFFFFFF"
            gauge2
                id galleryGaugeUnder
                bounds ( x 470, y 256, width 158, height 14 )
                background ( color "#101820FF" )
                minValue 0
                maxValue 100
                fgColor "#7090B0FF"
                overColor "#40E060FF"
                underColor "#E04040FF"
                blinkColor "#FFFFFFFF"
            combo
                id galleryCombo
                bounds ( x 436, y 218, width 192, height 24 )
                background ( color "#2A3A4AFF" )
                border thinGrayFlat
                text ( "Near camera", "Far camera", "Top camera" )
                list ( font default, rowHeight 20 )
                action ( cameraChanged )
            check
                id galleryCheckOn
                bounds ( x 436, y 188, width 62, height 20 )
                font default_small
                text "Ghost"
                check true
                checkHeight 16
                checkDef ( checkImage checkTick, backImage checkBox )
                textMargin 4
            check
                id galleryCheckOff
                bounds ( x 502, y 188, width 62, height 20 )
                font default_small
                text "Map"
                checkHeight 16
                checkDef ( checkImage checkTick, backImage checkBox )
                textMargin 4
            check
                id galleryCheckLines
                bounds ( x 568, y 188, width 60, height 20 )
                font default_small
                text "Lines"
                check true
                checkHeight 14
                textMargin 4
            numberSlider
                id gallerySlider
                bounds ( x 436, y 154, width 192, height 24 )
                minColor "#000000FF"
                maxColor "#FF4020FF"
            scrub
                id galleryScrub
                bounds ( x 436, y 126, width 192, height 18 )
                background ( color "#101820FF" )
                image ( ref btnO )
            # A dynamic window in auto mode: "Grow" alternates the small and the grown layout;
            # grown, its title hangs from the top, the lines fill the room below it and the
            # handle drags the top edge between 60 and 76.
            dynamicWindow
                id galleryDynamic
                visible
                bounds ( x 12, y 12, width 200, height 28 )
                background ( color "#1A2A3AC0" )
                button ( id galleryDynGrow, bounds ( x 4, y 4, width 56, height 20 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "Grow", align center, noSound, action ( minimize window ) )
                label ( id galleryDynNote, bounds ( x 66, y 4, width 128, height 20 ), font default_small, text "Small layout" )
                label ( id galleryDynTitle, bounds ( x 0, y 0, width 150, height 16 ), font default_small, text "Grown layout", background ( color "#305070FF" ) )
                button ( id galleryDynHandle, bounds ( x 160, y 0, width 36, height 8 ), buttonDef ( normal btnN, over btnO, pushed btnP ), noSound )
                label ( id galleryDynLines, bounds ( x 0, y 0, width 200, height 8 ), background ( color "#0A1018FF" ) )
                resize auto
                    children ( bounds ( x 12, y 12, width 200, height 28 ), fixed ( galleryDynGrow, galleryDynNote ) )
                    children ( bounds ( x 12, y 12, width 200, height 48 ), maxTop 76, draggable galleryDynHandle, fixed ( galleryDynGrow ), unfixed ( galleryDynTitle ( topMost, bounds ( x 4 ) ), galleryDynLines ( vertical_margin ) ) )
            # A split window: three bands between two separators, each dragged within its limit.
            splitWindow
                id gallerySplit
                visible
                bounds ( x 224, y 12, width 200, height 96 )
                label ( id gallerySplitLow, bounds ( x 0, y 0, width 200, height 28 ), font default_small, text "Bottom", background ( color "#404060FF" ) )
                label ( id gallerySplitMiddle, bounds ( x 0, y 32, width 200, height 28 ), font default_small, text "Middle", background ( color "#406040FF" ) )
                label ( id gallerySplitHigh, bounds ( x 0, y 64, width 200, height 32 ), font default_small, text "Top", background ( color "#604040FF" ) )
                separator ( bounds ( x 0, y 28, width 200, height 4 ), limit ( min 8, max 52 ), background ( color "#A0A0A0FF" ) )
                separator ( bounds ( x 0, y 60, width 200, height 4 ), limit ( min 40, max 88 ), background ( color "#A0A0A0FF" ) )
            # A progress bar; the scene sets its total and current value as the gallery opens.
            progress
                id galleryProgress
                bounds ( x 436, y 92, width 192, height 16 )
                font default_small
                bar ( color "#40A0FFFF", height 60% )
            colorSwatch
                id gallerySwatch
                bounds ( x 488, y 58, width 40, height 20 )
                border sunken
                action ( galleryColorChanged )
            toggle
                id galleryToggle
                bounds ( x 436, y 56, width 40, height 24 )
                toggleDef ( normal tglOff, over tglOffO, pushed tglOffP, normalOn tglOn, overOn tglOnO, pushedOn tglOnP )
            # Sparks rise in the effect view when the gallery opens; their place is in the
            # gallery's coordinates, 500 units in front of the view's camera.
            effect
                id galleryEffect
                bounds ( x 540, y 12, width 88, height 72 )
                anim
                    type effect
                    effect uiSparkle
                    duration 800
                    pos ( x 584, y 30, z -500 )
        # The data editor (E): the files it edits, the rows of the chosen file in an attribute
        # window with its scroll bar, Save, Revert and a status line.
        dataEditorWindow
            id dataEditorWin
            movable
            bounds ( x 8, y 40, width 640, height 680 )
            background ( color "#C8C8C8F0" )
            border raised
            fgColor "#000000FF"
            files
                file ( path course.g, type Courses, title Courses )
                file ( path sound.g, type SoundSpecs, title Sounds )
            label ( id editorTitle, bounds ( x 8, y 650, width 200, height 22 ), font default_bold, text "Data editor" )
            list
                id editorFiles
                bounds ( x 8, y 440, width 200, height 200 )
                clickCount 1
                selectedColor "#2040C0FF"
                margin ( x 4, y 2 )
                rowHeight 20
                font default_small
                fgColor "#000000FF"
                retainSel
                background ( color "#FFFFFFFF" )
                border sunken
                column ( type string, width 100 )
            attributeWindow
                id editorAttributes
                visible
                bounds ( x 216, y 40, width 396, height 632 )
                background ( color "#E0E0E0FF" )
                border sunken
                fgColor "#000000FF"
                font default_small
            scroll ( id editorScroll, assoc editorAttributes, bounds ( x 614, y 40, width 16, height 632 ) )
            button
                id editorSave
                bounds ( x 8, y 400, width 96, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "Save"
                noSound
                action ( editorSave )
            button
                id editorRevert
                bounds ( x 112, y 400, width 96, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "Revert"
                noSound
                action ( editorRevert )
            label ( id editorStatus, bounds ( x 8, y 8, width 200, height 20 ), font default_small, fgColor "#202020FF", text "Choose a file" )
        # The file rows' picker of source assets.
        resourceDialog
            id resourceDialog
            bounds ( x 660, y 200, width 340, height 400 )
            background ( color "#C8C8C8F8" )
            border raised
            fgColor "#000000FF"
            label ( id resourceTitle, bounds ( x 8, y 370, width 200, height 22 ), font default_bold, text "Choose a file" )
            combo
                id folderCombo
                bounds ( x 8, y 340, width 200, height 24 )
                background ( color "#B0B0B0FF" )
                border thinGrayFlat
                list ( font default_small, rowHeight 18 )
            combo
                id kindCombo
                bounds ( x 216, y 340, width 116, height 24 )
                background ( color "#B0B0B0FF" )
                border thinGrayFlat
                list ( font default_small, rowHeight 18 )
            list
                id fileList
                bounds ( x 8, y 44, width 324, height 288 )
                clickCount 1
                selectedColor "#2040C0FF"
                margin ( x 4, y 2 )
                rowHeight 18
                font default_small
                fgColor "#000000FF"
                background ( color "#FFFFFFFF" )
                border sunken
                column ( type string, width 8 )
                column ( type string, width 92 )
                scrollBar ( width "6" )
            button
                id resourceCancel
                bounds ( x 236, y 8, width 96, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "Cancel"
                noSound
                action ( closeModal )
        # The culling tester (C): boxes seen from above, the turning tested camera's frustum over
        # them.
        window
            id cullingWin
            movable
            bounds ( x 660, y 40, width 340, height 300 )
            background ( color "#202830F0" )
            border raised
            label ( id cullingTitle, bounds ( x 8, y 274, width 300, height 20 ), font default_small, text "Culling tester" )
            cullingTester ( id cullingView, bounds ( x 8, y 8, width 324, height 260 ) )
        popupMenuWindow
            id galleryMenu
            bounds ( x 0, y 0, width 120, height 80 )
            background ( color "#F0F0E0F0" )
            border thinGrayFlat
            font default_small
            fgColor "#202020FF"
            margin ( x 4, y 2 )
            selectedColor "#3A5A7AFF"
            disabledColor "#8A8A8AFF"
            menu
                item ( id race, name "Race here", action ( galleryRace ) )
                item ( id separator )
                item ( id remove, name "Remove", action ( galleryRemove ) )
        # The input method's candidate window: shown under the focused field while the input
        # method offers candidates.
        window
            id imeCandidateWin
            bounds
                x 0
                y 0
                width 120
                height 160
            background
                color "#F0F0E0F0"
            border thinGrayFlat
            list
                id imeCandidateList
                bounds
                    x 2
                    y 2
                    width 116
                    height 156
                style tooltip
                pageSize 9
        versionWindow
            id versionWin
            popup modeless
            bounds
                x 872
                y 8
                width 144
                height 20
            label
                id version
                style label
                bounds
                    x 0
                    y 0
                    width 144
                    height 20
                align right
                font default_small
