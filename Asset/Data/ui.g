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
    # The same frame filled solid, for windows whose text is read over a moving car.
    image ( id frameCenterSolid, file Common/white.tex, color "#1F2A3CFF" )
    tiledImage
        id windowFrameSolid
        left_bottom frameLeftBottom
        bottom frameBottom
        right_bottom frameRightBottom
        left frameLeft
        center frameCenterSolid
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
    # The reward icons: money, a licence card per level (tinted chips), the part kinds.
    image ( id moneyImage, file Interface/money.tex )
    image ( id license0Image, file Interface/check.tex, x 16, y 0, width 16, height 16, color "#A0A0A0FF" )
    image ( id license1Image, file Interface/check.tex, x 16, y 0, width 16, height 16, color "#60C060FF" )
    image ( id license2Image, file Interface/check.tex, x 16, y 0, width 16, height 16, color "#4080E0FF" )
    image ( id license3Image, file Interface/check.tex, x 16, y 0, width 16, height 16, color "#E0C040FF" )
    image ( id license4Image, file Interface/check.tex, x 16, y 0, width 16, height 16, color "#E06030FF" )
    image ( id license5Image, file Interface/check.tex, x 16, y 0, width 16, height 16, color "#C040E0FF" )
    image ( id enginePartImg, file Interface/Icon/partTypes.tex, x 320, y 0, width 64, height 64 )
    image ( id tirePartImg, file Interface/Icon/partTypes.tex, x 64, y 0, width 64, height 64 )
    image ( id rimPartImg, file Interface/Icon/partTypes.tex, x 128, y 0, width 64, height 64 )
    image ( id paintPartImg, file Interface/Icon/partTypes.tex, x 320, y 128, width 64, height 64 )
    image ( id transmissionPartImg, file Interface/Icon/partTypes.tex, x 448, y 0, width 64, height 64 )
    image ( id brakePartImg, file Interface/Icon/partTypes.tex, x 128, y 192, width 64, height 64 )
    # One reward: its icon on the left, what it gives on the right; the list stacks them.
    reward
        id rewardTemplate
        bounds ( x 0, y 0, width 400, height 40 )
        imageBounds ( x 4, y 4, width 64, height 32 )
        textBounds ( x 76, y 0, width 320, height 40 )
        normalBg ( color "#20283880" )
        selectedBg ( color "#806020C0" )
        textFormat ( font default, color "#FFFFFFFF", align ( h left, v center ) )
    rewardList
        id rewardListTemplate
        bounds ( x 0, y 0, width 416, height 132 )
        gab 2
        template
            bounds ( x 0, y 0, width 400, height 40 )
            imageBounds ( x 4, y 4, width 64, height 32 )
            textBounds ( x 76, y 0, width 320, height 40 )
            normalBg ( color "#20283880" )
            selectedBg ( color "#806020C0" )
            textFormat ( font default, color "#FFFFFFFF", align ( h left, v center ) )
    # The drive-type and class cards: coloured chips (one colour per card).
    image ( id cardFF, file Interface/Icon/cards.tex, x 40, y 32, width 40, height 16 )
    image ( id cardFR, file Interface/Icon/cards.tex, x 80, y 32, width 40, height 16 )
    image ( id cardMR, file Interface/Icon/cards.tex, x 0, y 48, width 40, height 16 )
    image ( id card4WD, file Interface/Icon/cards.tex, x 40, y 48, width 40, height 16 )
    image ( id cardL1, file Interface/Icon/cards.tex, x 40, y 0, width 40, height 16 )
    image ( id cardL2, file Interface/Icon/cards.tex, x 80, y 0, width 40, height 16 )
    image ( id cardL3, file Interface/Icon/cards.tex, x 0, y 16, width 40, height 16 )
    image ( id cardL4, file Interface/Icon/cards.tex, x 40, y 16, width 40, height 16 )
    image ( id cardL5, file Interface/Icon/cards.tex, x 80, y 16, width 40, height 16 )
    image ( id cardF, file Interface/Icon/cards.tex, x 0, y 32, width 40, height 16 )
    image ( id cashIcon, file Interface/cash.tex )
    # The player's quests ("questWin" of the garage and of the licence centre): the list, the chosen
    # quest's goal and follow-ups or its rewards.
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
                bounds ( x 8, y 250, width 416, height 28 )
                align left
                fgColor "#202020FF"
            reward
                id reward1
                bounds ( x 8, y 196, width 416, height 42 )
                imageBounds ( x 4, y 5, width 64, height 32 )
                textBounds ( x 76, y 0, width 336, height 42 )
                normalBg ( color "#20283880" )
                selectedBg ( color "#806020C0" )
                textFormat ( font default, color "#FFFFFFFF", align ( h left, v center ) )
                action ( chooseReward )
            reward
                id reward2
                bounds ( x 8, y 150, width 416, height 42 )
                imageBounds ( x 4, y 5, width 64, height 32 )
                textBounds ( x 76, y 0, width 336, height 42 )
                normalBg ( color "#20283880" )
                selectedBg ( color "#806020C0" )
                textFormat ( font default, color "#FFFFFFFF", align ( h left, v center ) )
                action ( chooseReward )
            reward
                id reward3
                bounds ( x 8, y 104, width 416, height 42 )
                imageBounds ( x 4, y 5, width 64, height 32 )
                textBounds ( x 76, y 0, width 336, height 42 )
                normalBg ( color "#20283880" )
                selectedBg ( color "#806020C0" )
                textFormat ( font default, color "#FFFFFFFF", align ( h left, v center ) )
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
            bgColor "#8C98A6FF"
            tabStyle
                position topMost
                size ( width 106, height 24 )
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
                tab ( id optTabReplays, windowId optPageReplays, text "${str_opt_replays}" )
            window
                id optPageDisplay
                background ( color "#16222EFF" )
                label ( bounds ( x 16, y 480, width 170, height 24 ), font default_small, text "${str_opt_resolution}" )
                spin ( id resolutionOptionSpin, bounds ( x 190, y 480, width 190, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "1024x768 (60Hz)", value current ) )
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
                button ( id customMusicBtn, bounds ( x 16, y 280, width 200, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_opt_custom_music}", noSound, action ( modal customMusicWin ) )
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
                label ( id macroOptLabel1, bounds ( x 506, y 472, width 84, height 22 ), font default_small, text "" )
                edit ( id macroOptEdit1, bounds ( x 594, y 472, width 176, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel2, bounds ( x 506, y 444, width 84, height 22 ), font default_small, text "" )
                edit ( id macroOptEdit2, bounds ( x 594, y 444, width 176, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel3, bounds ( x 506, y 416, width 84, height 22 ), font default_small, text "" )
                edit ( id macroOptEdit3, bounds ( x 594, y 416, width 176, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel4, bounds ( x 506, y 388, width 84, height 22 ), font default_small, text "" )
                edit ( id macroOptEdit4, bounds ( x 594, y 388, width 176, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel5, bounds ( x 506, y 360, width 84, height 22 ), font default_small, text "" )
                edit ( id macroOptEdit5, bounds ( x 594, y 360, width 176, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel6, bounds ( x 506, y 332, width 84, height 22 ), font default_small, text "" )
                edit ( id macroOptEdit6, bounds ( x 594, y 332, width 176, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel7, bounds ( x 506, y 304, width 84, height 22 ), font default_small, text "" )
                edit ( id macroOptEdit7, bounds ( x 594, y 304, width 176, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
                label ( id macroOptLabel8, bounds ( x 506, y 276, width 84, height 22 ), font default_small, text "" )
                edit ( id macroOptEdit8, bounds ( x 594, y 276, width 176, height 22 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( nextEdit ) )
            window
                id optPageReplays
                background ( color "#16222EFF" )
                label ( bounds ( x 16, y 480, width 300, height 24 ), font default_small, text "${str_opt_replay_name}", fgColor "#FFD040FF" )
                label ( bounds ( x 316, y 480, width 240, height 24 ), font default_small, text "${str_opt_replay_course}", fgColor "#FFD040FF" )
                label ( bounds ( x 556, y 480, width 96, height 24 ), font default_small, align right, text "${str_opt_replay_drivers}", fgColor "#FFD040FF" )
                label ( bounds ( x 652, y 480, width 96, height 24 ), font default_small, align right, text "${str_opt_replay_laps}", fgColor "#FFD040FF" )
                list
                    id optReplayList
                    bounds ( x 16, y 64, width 744, height 412 )
                    margin ( x 4, y 2 )
                    font default_small
                    background ( color "#0A1018FF" )
                    border thinGrayFlat
                    retainSel
                    column ( type string, width 40 )
                    column ( type string, width 32 )
                    column ( type string, width 14, align right )
                    column ( type string, width 14, align right )
                    action ( watchOptReplay )
                label ( id optReplayStatusLabel, bounds ( x 16, y 24, width 560, height 28 ), font default_small, text "" )
                button ( id optWatchReplayBtn, bounds ( x 620, y 22, width 140, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_opt_replay_watch}", noSound, action ( watchOptReplay ) )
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
    # The garage: the status bar along the top, the main menu on the left, and the windows the
    # garage opens (its car grid and stage, the race room, the shared dialogs). The car on the
    # scene's own stage turns under the camera sequence while no window brings its own stage.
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
            file Stage/Garage/garage.nod
        # The car chosen for racing stands in the middle of the garage, seen from the front left.
        fixed
            posX -3.6
            posY 5.4
            posZ 1.7
            lookAtX 0.4
            lookAtY 0
            lookAtZ 0.5
            upX 0
            upY 0
            upZ 1
        # Money, the car chosen for racing, and the status bar's buttons.
        window
            id statusBar
            popup modeless
            bounds ( x 0, y 728, width 1024, height 40 )
            background ( tiledImage ( ref windowFrame ) )
            price
                id currentMA
                bounds ( x 12, y 10, width 220, height 20 )
                moneyImage moneyIcon
                cashImage cashIcon
                showMoneyAlways
                staticText ( font default, color "#FFE080FF" )
            card
                id currentCarEdt
                bounds ( x 244, y 12, width 40, height 16 )
                cardDef ( FF cardFF, FR cardFR, MR cardMR, 4WD card4WD )
            label ( id currentCarLabel, bounds ( x 292, y 10, width 276, height 20 ) )
            # The replays kept in the player's save folder.
            button
                id garageReplaysBtn
                bounds ( x 572, y 6, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_opt_replays}"
                action ( modal newReplayListWin )
            # A new quest waits: the mark blinks until the quests are looked at.
            button
                id newQuestLabel
                bounds ( x 656, y 6, width 28, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                align center
                fgColor "#FFD040FF"
                text "!"
                invisible
                anim
                    type blinkHide
                    count 20
                    lastState true
                action ( modeless questWin )
            button
                id questBtn
                bounds ( x 684, y 6, width 64, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_quest}"
                action ( modeless questWin )
            button
                id communityBtn
                bounds ( x 752, y 6, width 64, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_community}"
                action ( modeless newCommunityWin )
            button
                id optionBtn
                bounds ( x 820, y 6, width 64, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_option}"
                action ( modal newOptionWin )
            button
                id prevMenuBtn
                bounds ( x 888, y 6, width 64, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_back}"
                invisible
            button
                id logoutBtn
                bounds ( x 956, y 6, width 64, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_exit}"
                action ( modal newConfirmExitWin )
        # The main menu: the garage, the online lobby's race rooms, a quick race against the
        # computer, leaving the game.
        window
            id mainMenu
            bounds ( x 16, y 220, width 184, height 500 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id mainMenuTitle, bounds ( x 12, y 460, width 160, height 24 ), align center, text "${str_main_menu}" )
            button
                id carShopBtn
                bounds ( x 12, y 256, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_car_shop}"
                action ( modeless newCarShopWin )
            button
                id partShopBtn
                bounds ( x 12, y 296, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_part_shop}"
                action ( modeless newPartShopWin )
            button
                id agencyBtn
                bounds ( x 12, y 336, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_agency}"
                action ( modeless newAgencyShopWin )
            button
                id communityMenuBtn
                bounds ( x 12, y 376, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_community}"
                action ( modeless newCommunityWin )
            button
                id onlineRaceBtn
                bounds ( x 12, y 136, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_online_race}"
                action ( setRaceType race, raceOnline )
            button
                id garageBtn
                bounds ( x 12, y 96, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_garage}"
                action ( modeless newGarageWin )
            button
                id quickRaceBtn
                bounds ( x 12, y 56, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_quick_race}"
                action ( setRaceType quickRace, createQuickRace )
            button
                id exitBtn
                bounds ( x 12, y 16, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_exit}"
                action ( modal newConfirmExitWin )
            button
                id licenseMenuBtn
                bounds ( x 12, y 216, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_license_centre}"
                action ( modeless newLicenseWin )
            button
                id carChangeMenuBtn
                bounds ( x 12, y 176, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_car_change_title}"
                action ( modalCarChangeWin )
            button
                id championshipMenuBtn
                bounds ( x 12, y 416, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_championships}"
                action ( modeless championshipListWin )
        # The shared preview stage; the garage window and the race room draw it in their place.
        previewWindow
            id previewWin
            bounds ( x 216, y 248, width 800, height 472 )
            preview
                id preview
                bounds ( x 0, y 0, width 800, height 472 )
                rotationSpeed 0.01
                initAng 0.4
            check ( id rotateChk, bounds ( x 8, y 8, width 100, height 20 ), text "${str_rotate}" )
        # The race room (the shared definition).
        newChannelWindow ( id newChannelWin, ref newChannelWin )
        # The shared dialogs.
        window
            id warningMessageWin
            bounds ( x 312, y 300, width 400, height 150 )
            background ( tiledImage ( ref windowFrame ) )
            list ( id warningMessageList, bounds ( x 16, y 56, width 368, height 80 ), wrap auto, select none, fgColor "#FFC040FF" )
            button
                id warningOkBtn
                bounds ( x 160, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( closeModal )
        window
            id informMessageWin
            bounds ( x 312, y 300, width 400, height 150 )
            background ( tiledImage ( ref windowFrame ) )
            list ( id informMessageList, bounds ( x 16, y 56, width 368, height 80 ), wrap auto, select none )
            button
                id informOkBtn
                bounds ( x 160, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( closeModal )
        window
            id waitResponseWin
            bounds ( x 312, y 320, width 400, height 110 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id waitResponseLabel, bounds ( x 16, y 60, width 368, height 30 ), align center, text "${str_wait_response}" )
            button
                id waitResponseOkBtn
                bounds ( x 160, y 16, width 80, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( continue )
        window
            id newConfirmWin
            bounds ( x 312, y 300, width 400, height 160 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id confirmLabel, bounds ( x 16, y 104, width 368, height 40 ), align center )
            price
                id priceMA
                bounds ( x 100, y 64, width 200, height 20 )
                moneyImage moneyIcon
                cashImage cashIcon
                align center
                staticText ( font default, color "#FFE080FF" )
            button
                id confirmOkayBtn
                bounds ( x 100, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
            button
                id confirmCancelBtn
                bounds ( x 210, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_cancel}"
                action ( closeModal )
        window
            id newInputTextWin
            bounds ( x 312, y 300, width 400, height 150 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id inputTextLabel, bounds ( x 16, y 104, width 368, height 28 ), align center )
            edit
                id inputTextEdit
                bounds ( x 50, y 64, width 300, height 22 )
                background ( color "#202830FF" )
                border sunken
                margin ( x 4, y 0 )
            button
                id inputTextOkayBtn
                bounds ( x 100, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
            button
                id inputTextCancelBtn
                bounds ( x 210, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_cancel}"
                action ( closeModal )
        window
            id noticeWin
            bounds ( x 262, y 220, width 500, height 320 )
            background ( tiledImage ( ref windowFrame ) )
            list ( id noticeList, bounds ( x 16, y 56, width 468, height 248 ) )
            check ( id noticeCheck, bounds ( x 16, y 20, width 240, height 20 ), text "${str_notice_hide}" )
            button
                id noticeOkBtn
                bounds ( x 396, y 16, width 88, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( closeNoticeWin )
        # Leaving the game.
        window
            id newConfirmExitWin
            bounds ( x 312, y 300, width 400, height 140 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id confirmExitLabel, bounds ( x 16, y 80, width 368, height 40 ), align center, text "${str_ask_exit}" )
            button
                id confirmExitOkBtn
                bounds ( x 100, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( exit )
            button
                id confirmExitCancelBtn
                bounds ( x 210, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_cancel}"
                action ( closeModal )
        # The garage chat panel (hidden unless the data shows it).
        window
            id newGarageChatWin
            bounds ( x 8, y 8, width 200, height 160 )
            background ( color "#000000A0" )
            list ( id chatListInGarage, bounds ( x 4, y 28, width 192, height 128 ), font default_small )
            edit ( id chatEditInGarage, bounds ( x 4, y 4, width 192, height 20 ), background ( color "#202830FF" ), action ( chat ) )
            button ( id downChatWinBtn, bounds ( x 176, y 140, width 20, height 16 ), text "v", action ( toggleChatWin ) )
            button ( id upChatWinBtn, bounds ( x 176, y 140, width 20, height 16 ), text "^", action ( toggleChatWin ) )
        # The car a reward gives, then the present window with every reward.
        window
            id carGradWin
            bounds ( x 262, y 180, width 500, height 400 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id congBlinkLabel, bounds ( x 16, y 352, width 468, height 32 ), align center, text "${str_congratulations}" )
            label ( id carGradName, bounds ( x 16, y 320, width 468, height 28 ), align center )
            car
                id displayGradCar
                bounds ( x 16, y 60, width 468, height 256 )
                bgColor "#202830FF"
                camera ( fov 40, pos ( x 0, y -6, z 1.8 ) )
                rotationSpeed 1.0
                gradDuration 1500
                reflection true
            button
                id carGradOkBtn
                bounds ( x 200, y 16, width 100, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( carGradWinOkay )
        window
            id presentWin
            bounds ( x 262, y 220, width 500, height 320 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id presentTitle, bounds ( x 16, y 276, width 468, height 28 ), align center )
            list ( id presentContent, bounds ( x 16, y 200, width 468, height 72 ), select none )
            rewardList
                id presentRewards
                bounds ( x 16, y 56, width 468, height 140 )
                gab 2
                template
                    bounds ( x 0, y 0, width 452, height 40 )
                    imageBounds ( x 4, y 4, width 64, height 32 )
                    textBounds ( x 76, y 0, width 372, height 40 )
                    normalBg ( color "#20283880" )
                    selectedBg ( color "#806020C0" )
                    textFormat ( font default, color "#FFFFFFFF", align ( h left, v center ) )
            button
                id presentOkBtn
                bounds ( x 200, y 16, width 100, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( closeModal )
        # The replays of the save folder.
        window
            id newReplayListWin
            bounds ( x 312, y 220, width 400, height 320 )
            background ( tiledImage ( ref windowFrame ) )
            list ( id replayList, bounds ( x 16, y 56, width 368, height 248 ), margin ( x 4, y 2 ), font default_small, background ( color "#0A1018FF" ), bgColor "#0A1018FF", border thinGrayFlat, retainSel )
            button
                id replayPlayBtn
                bounds ( x 100, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_play}"
                action ( showScene replay )
            button
                id replayCancelBtn
                bounds ( x 210, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_cancel}"
                action ( closeModal )
        popupMenuWindow
            id newPlayerPopup
            bounds ( x 0, y 0, width 120, height 100 )
            background ( color "#F0F0E0F0" )
            border thinGrayFlat
            font default_small
            fgColor "#202020FF"
            margin ( x 4, y 2 )
            selectedColor "#3A5A7AFF"
            disabledColor "#8A8A8AFF"
            menu
                item ( id playerInfo, name "${str_player_info}", action ( popupMessage playerInfo ) )
                item ( id whisper, name "${str_whisper}", action ( popupMessage whisper ) )
                item ( id addFriend, name "${str_add_friend}", action ( popupMessage addFriend ) )
                item ( id addMute, name "${str_add_mute}", action ( popupMessage addMute ) )
        # Windows whose screens come later: each an empty window of its class.
        carChangeWindow ( id carChangeWin, ref carChangeWin )
        newCarShopWindow ( id newCarShopWin, ref newCarShopWin )
        newAgencyShopWindow ( id newAgencyShopWin, ref newAgencyShopWin )
        newPartShopWindow ( id newPartShopWin, ref newPartShopWin )
        newChannelListWindow ( id newChannelListWin, ref newChannelListWin )
        newLicenseWindow ( id newLicenseWin, ref newLicenseWin )
        championshipListWindow ( id championshipListWin, ref championshipListWin )
        carInfoWindow ( id carInfoWin, ref carInfoWin )
        userProfileWindow ( id userProfileWin, ref userProfileWin )
        communityWindow ( id newCommunityWin, ref newCommunityWin )
        followWindow ( id newFollowWin, ref newFollowWin )
        questWindow ( id questWin, ref questWin )
        consumptionItemWindow ( id consumptionItemWin, ref consumptionItemWin )
        optionWindow ( id newOptionWin, ref newOptionWin )
        customMusicWindow ( id customMusicWin, ref customMusicWin )
        guideNoticeWindow ( id guideNoticeWin, ref guideNoticeWin )
        # The player's garage: the car grid behind its shutter, the car on the lift, its figures.
        newGarageWindow
            id newGarageWin
            bounds ( x 216, y 8, width 800, height 712 )
            background ( color "#10141CC0" )
            previewBounds ( x 248, y 232, width 544, height 472 )
            shutterStep 64
            label ( id garageSlotLabel, bounds ( x 8, y 684, width 232, height 20 ), align center )
            myCarListWindow
                id myCarListWin
                bounds ( x 8, y 232, width 232, height 448 )
                background ( color "#202830FF" )
                cols 3
                rows 7
                margin ( x 6, y 6 )
                gab ( x 4, y 4 )
                zoom ( x 3, y 3 )
            label
                id shutterWin
                bounds ( x 8, y 232, width 232, height 384 )
                background ( color "#3A4048F0" )
                border raised
                text "${str_garage_locked}"
                align center
            window
                id garageDescWin
                bounds ( x 8, y 8, width 784, height 216 )
                background ( tiledImage ( ref windowFrame ) )
                window
                    id carTitleWin
                    bounds ( x 8, y 176, width 520, height 32 )
                    label ( id titleLabel, bounds ( x 56, y 4, width 320, height 24 ) )
                    card
                        id carEdt
                        bounds ( x 8, y 8, width 40, height 16 )
                        cardDef ( FF cardFF, FR cardFR, MR cardMR, 4WD card4WD )
                    card
                        id carClassCard
                        bounds ( x 384, y 8, width 40, height 16 )
                        cardDef ( L1 cardL1, L2 cardL2, L3 cardL3, L4 cardL4, L5 cardL5, F cardF )
                # The chosen hired member: the face, name and what is left of the contract over
                # the skills, in the place of the car's title and figures.
                window
                    id staffTitleWin
                    bounds ( x 8, y 140, width 520, height 68 )
                    invisible
                    label ( id staffIconLabel, bounds ( x 8, y 38, width 24, height 24 ) )
                    label ( id staffNameLabel, bounds ( x 40, y 38, width 240, height 24 ) )
                    label ( id staffExpirationLabel, bounds ( x 288, y 38, width 132, height 24 ), align right )
                    label ( id staffStatLabel, bounds ( x 8, y 6, width 504, height 24 ), font default_small )
                # The shown car's details; among the hired staff, the chosen member's.
                button
                    id garageInfoBtn
                    bounds ( x 440, y 179, width 84, height 26 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    font default_small
                    text "${str_staff_info}"
                    action ( openInfoWin )
                label ( id iconLabel, bounds ( x 8, y 136, width 32, height 32 ), invisible )
                label ( id descLabel, bounds ( x 48, y 144, width 300, height 20 ), invisible )
                label ( id carPowerLabel, bounds ( x 16, y 144, width 60, height 24 ), align right )
                label ( id hpLabel, bounds ( x 80, y 144, width 30, height 24 ), text "HP" )
                label ( id carMassLabel, bounds ( x 120, y 144, width 60, height 24 ), align right )
                label ( id kgLabel, bounds ( x 184, y 144, width 30, height 24 ), text "Kg" )
                label ( id speedCaption, bounds ( x 16, y 112, width 100, height 20 ), text "${str_top_speed}" )
                gauge2
                    id carSpeedGauge
                    bounds ( x 120, y 114, width 300, height 16 )
                    background ( color "#101010FF" )
                    minValue 0
                    maxValue 400
                    overColor "#8080FFFF"
                    underColor "#FF8080FF"
                    blinkColor "#FFFFFFFF"
                label ( id accelCaption, bounds ( x 16, y 88, width 100, height 20 ), text "${str_acceleration}" )
                gauge2
                    id carAccelGauge
                    bounds ( x 120, y 90, width 300, height 16 )
                    background ( color "#101010FF" )
                    minValue -20
                    maxValue 0
                    overColor "#8080FFFF"
                    underColor "#FF8080FF"
                    blinkColor "#FFFFFFFF"
                label ( id gripCaption, bounds ( x 16, y 64, width 100, height 20 ), text "${str_grip}" )
                gauge2
                    id carFrictionGauge
                    bounds ( x 120, y 66, width 300, height 16 )
                    background ( color "#101010FF" )
                    minValue 0
                    maxValue 100
                    overColor "#8080FFFF"
                    underColor "#FF8080FF"
                    blinkColor "#FFFFFFFF"
                window
                    id detailPartWin
                    bounds ( x 436, y 56, width 340, height 112 )
                    invisible
                    list ( id detailDesc, bounds ( x 4, y 4, width 332, height 104 ), wrap auto, select none )
                window
                    id warnClassChangeWin
                    bounds ( x 436, y 24, width 340, height 28 )
                    invisible
                    label ( id warnClassChangeLabel, bounds ( x 4, y 4, width 332, height 20 ), fgColor "#FFC040FF" )
                window
                    id garageCategoryWin
                    bounds ( x 540, y 176, width 236, height 32 )
                    label ( id garageCategoryLabel, bounds ( x 4, y 4, width 228, height 24 ), align center, text "${str_garage}" )
                button
                    id manageCarBtn
                    bounds ( x 16, y 12, width 120, height 32 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_manage_car}"
                    action ( manageCar )
                button
                    id confirmSellCarBtn
                    bounds ( x 142, y 12, width 120, height 32 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_sell_car}"
                    action ( confirmSellCar )
                button
                    id confirmBuySlotsBtn
                    bounds ( x 268, y 12, width 120, height 32 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_buy_slots}"
                    action ( confirmBuySlots )
                button
                    id usePartBtn
                    bounds ( x 16, y 12, width 120, height 32 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_use_part}"
                    invisible
                    action ( confirmChangePart )
                # Parts or staff: never both, so they share the first place.
                button
                    id useStaffBtn
                    bounds ( x 16, y 12, width 120, height 32 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_use_staff}"
                    invisible
                    action ( confirmSelectStaff )
                button
                    id confirmFireStaffBtn
                    bounds ( x 142, y 12, width 120, height 32 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_fire_staff}"
                    invisible
                    action ( confirmFireStaff )
                button
                    id renewStaffBtn
                    bounds ( x 268, y 12, width 120, height 32 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_renew_staff}"
                    invisible
                    action ( confirmRenewStaff )
                button
                    id confirmRepairCar
                    bounds ( x 394, y 12, width 120, height 32 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_repair}"
                    invisible
                    action ( confirmRepairCar )
                button
                    id returnCarBtn
                    bounds ( x 520, y 12, width 120, height 32 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_back}"
                    invisible
                    action ( returnCar )
                button
                    id garageBackBtn
                    bounds ( x 656, y 12, width 120, height 32 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_main_menu}"
                    action ( closeModeless newGarageWin )
            newPartSelectionWindow
                id newPartSelectionWin
                bounds ( x 8, y 232, width 232, height 448 )
                background ( color "#202830FF" )
                invisible
                # The categories: staff, then the car's part types (paint among them); the owned
                # parts or paints of the chosen one below.
                makerList
                    id partList
                    bounds ( x 4, y 236, width 224, height 180 )
                    background ( color "#18202AFF" )
                    type part
                    displayButton 5
                    speed 100
                    buttonGab ( width 4, height 4 )
                    dimmer ( unselect 0.5, dummy 0.05 )
                    partBackImage ( image ( file Common/white.tex, color "#C8D0D8FF" ) )
                    emptyImage ( image ( ref makerEmpty ) )
                    anchorNode ( )
                button ( id prevPartBtn, bounds ( x 84, y 420, width 64, height 22 ), image ( file Interface/uparrow.tex ), action ( prevPart ) )
                button ( id nextPartBtn, bounds ( x 84, y 212, width 64, height 22 ), image ( file Interface/downarrow.tex ), action ( nextPart ) )
                newMyPartListWindow
                    id myPartListWin
                    bounds ( x 4, y 36, width 224, height 172 )
                    background ( tiledImage ( ref windowFrame ) )
                    rows 2
                    cols 2
                    margin ( x 6, y 6 )
                    listBounds ( x 24, y 4, width 176, height 164 )
                    front ( image ( ref shopOwnedMark ) )
                    anchorNode ( )
                    button ( id prev, bounds ( x 2, y 74, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
                    button ( id next, bounds ( x 202, y 74, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
                newMyPaintListWindow
                    id myPaintListWin
                    bounds ( x 4, y 36, width 224, height 172 )
                    background ( tiledImage ( ref windowFrame ) )
                    invisible
                    rows 2
                    cols 2
                    margin ( x 6, y 6 )
                    listBounds ( x 24, y 4, width 176, height 164 )
                    front ( image ( ref shopOwnedMark ) )
                    paint ( composite ( image ( ref swatchImage ) ) )
                    anchorNode ( )
                    button ( id prev, bounds ( x 2, y 74, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
                    button ( id next, bounds ( x 202, y 74, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
                button ( id removeDecalBtn, bounds ( x 44, y 6, width 144, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_remove_decal}", action ( removeDecal ) )
            driverWindow ( inst staffInfoWin )
            window
                id confirmBuyWin
                bounds ( x 200, y 300, width 400, height 150 )
                background ( tiledImage ( ref windowFrame ) )
                action ( updateBuyWidgets )
                label ( id confirmMsgLabel, bounds ( x 16, y 100, width 368, height 40 ), align center )
                label ( id moneyImageLabel, bounds ( x 120, y 64, width 20, height 20 ), image ( ref moneyIcon ) )
                label ( id cashImageLabel, bounds ( x 120, y 64, width 20, height 20 ), image ( ref cashIcon ) )
                label ( id confirmMoneyLabel, bounds ( x 146, y 64, width 140, height 20 ), fgColor "#FFE080FF" )
                button
                    id confirmOkayBtn
                    bounds ( x 100, y 16, width 90, height 28 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_ok}"
                button
                    id confirmBuyCancelBtn
                    bounds ( x 210, y 16, width 90, height 28 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_cancel}"
                    action ( closeModal )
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
        # While a test is driven: the racing camera on the car (its modes and keys as in a race),
        # the mini-map round it and the car's dashboard. The scene opens them at the start.
        window
            id racingViewWin
            bounds ( x 0, y 0, width 1024, height 768 )
            racingCamera
                id racingCamera
                bounds ( x 0, y 0, width 1024, height 768 )
                cameraDistance 7.0
                cameraLongDistance 10.0
                cameraHeight 2.2
                cameraLongHeight 3.0
                targetDistance 6.0
                targetHeight 0.6
        window
            id licenseMapWin
            bounds ( x 8, y 8, width 200, height 200 )
            background
                color "#00000060"
            miniMap
                id miniMapWidget
                bounds ( x 0, y 0, width 200, height 200 )
                font default_small
                myCircle ( image ( file Interface/marker.tex, color "#FFD020FF" ) )
                otherCircle ( image ( file Interface/marker.tex, color "#E0E0E0FF" ) )
                leaderCircle ( image ( file Interface/marker.tex, color "#FF8040FF" ) )
        window
            id licenseDashboardWin
            passthruMouseEvent
            bounds ( x 504, y 0, width 512, height 240 )
            raceDashboard
                id dashboard
                bounds ( x 0, y 0, width 512, height 240 )
                font default
                digitFont title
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
            bounds ( x 60, y 290, width 400, height 180 )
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
            bounds ( x 60, y 290, width 400, height 180 )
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
            bounds ( x 500, y 196, width 500, height 368 )
            background
                tiledImage
                    ref windowFrame
            label
                id menuTitle
                bounds ( x 0, y 324, width 500, height 34 )
                align center
                font title
                text "${str_license_menu}"
                shadow drop
            button
                id licenseViewDemo
                bounds ( x 30, y 282, width 200, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_license_demo}"
                action ( viewDemo )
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
            # The run's driving aids and the ghost beside the car (one at a time).
            label ( id menuOptionsTitle, bounds ( x 256, y 282, width 220, height 28 ), align left, text "${str_license_options}", shadow drop )
            check ( id autoShift, bounds ( x 256, y 248, width 220, height 24 ), font default_small, text "${str_license_auto_shift}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6, action ( licenseOption ) )
            check ( id steerAid, bounds ( x 256, y 214, width 220, height 24 ), font default_small, text "${str_license_steer_aid}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6, action ( licenseOption ) )
            check ( id playerGhost, bounds ( x 256, y 170, width 220, height 24 ), font default_small, text "${str_license_player_ghost}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6, action ( licenseOption ) )
            check ( id demoGhost, bounds ( x 256, y 136, width 220, height 24 ), font default_small, text "${str_license_demo_ghost}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6, action ( licenseOption ) )
        # The demonstration's controls, while a demonstration drives: the steering wheel turned as
        # the car's wheels are, and the pedals' meters.
        window
            id inputWin
            bounds ( x 216, y 8, width 280, height 196 )
            background
                color "#10182898"
            label ( id inputTitle, bounds ( x 0, y 166, width 280, height 26 ), align center, text "${str_license_inputs}", shadow drop )
            label ( id steeringWin, bounds ( x 12, y 28, width 128, height 128 ), background ( image ( file Interface/steering.tex ) ), text "" )
            label ( id accelMeterBack, bounds ( x 172, y 22, width 32, height 140 ), background ( color "#00000080" ), text "" )
            label ( id accelMeter, bounds ( x 172, y 22, width 32, height 0 ), background ( color "#40E040FF" ), text "" )
            label ( id brakeMeterBack, bounds ( x 228, y 22, width 32, height 140 ), background ( color "#00000080" ), text "" )
            label ( id brakeMeter, bounds ( x 228, y 22, width 32, height 0 ), background ( color "#E04040FF" ), text "" )
            label ( id accelMeterTitle, bounds ( x 160, y 2, width 56, height 18 ), align center, font default_small, text "${str_license_throttle}" )
            label ( id brakeMeterTitle, bounds ( x 216, y 2, width 56, height 18 ), align center, font default_small, text "${str_license_brake}" )
        # With the mouse steering: the knob on its gauge shows where the mouse holds the wheel.
        window
            id steerGaugeWin
            popup modeless
            passthruMouseEvent
            bounds ( x 216, y 212, width 180, height 30 )
            background
                color "#10182880"
            label ( id steerGauge, bounds ( x 6, y 9, width 168, height 12 ), image ( file Interface/steergauge.tex ) )
            label ( id steerKnob, bounds ( x 82, y 3, width 16, height 24 ), image ( file Interface/steerknob.tex ) )
        # Driving the wrong way: the warning pops up until the car turns or is put back.
        window
            id reverseWarnWin
            bounds ( x 362, y 520, width 300, height 60 )
            background
                color "#70101098"
            anim
                type zoom
                duration 350
                onClose false
                ratio
                    add ( 0.4, add ( mul ( 0.6, div ( elapsed, duration ) ), mul ( 0.3, sin ( mul ( 3.14159, div ( elapsed, duration ) ) ) ) ) )
            label ( id reverseWarnText, bounds ( x 0, y 10, width 300, height 40 ), align center, font title, text "${str_race_wrong_way}", shadow drop )
        # The corner sign of the gate the car just passed (the scene sets its picture).
        window
            id dirSignWin
            bounds ( x 904, y 440, width 80, height 80 )
            anim
                type zoom
                duration 350
                onClose false
                ratio
                    add ( 0.4, add ( mul ( 0.6, div ( elapsed, duration ) ), mul ( 0.3, sin ( mul ( 3.14159, div ( elapsed, duration ) ) ) ) ) )
        # The pit stop of a test that asks for one: "Pit In ..." and the time stood.
        window
            id licensePitStopWin
            bounds ( x 362, y 430, width 300, height 80 )
            background
                color "#10182CC0"
            label ( id pitStopLabel, bounds ( x 0, y 44, width 300, height 28 ), align center, font title, text "", shadow drop )
            label ( id pitStopTimeLabel, bounds ( x 0, y 10, width 300, height 28 ), align center, text "", shadow drop )
        # The drift score: the total always, the running drift while it lasts, its end well or badly.
        window
            id driftPointWin
            bounds ( x 412, y 584, width 200, height 44 )
            background
                color "#10182860"
            label ( id driftTitle, bounds ( x 0, y 22, width 96, height 20 ), align right, fgColor "#FFD040FF", text "${str_race_drift}", shadow drop )
            label ( id totalDriftPoint, bounds ( x 104, y 22, width 96, height 20 ), text "0", shadow drop )
            label ( id driftPointPlus, bounds ( x 0, y 2, width 200, height 20 ), align center, fgColor "#80FF80FF", text "", shadow drop )
        window
            id driftingWin
            bounds ( x 362, y 480, width 300, height 70 )
            label ( id driftStart, bounds ( x 0, y 44, width 300, height 22 ), align center, fgColor "#FFD040FF", text "${str_race_drift}", shadow drop )
            label ( id driftPoint, bounds ( x 0, y 12, width 300, height 32 ), align center, font title, text "", shadow drop )
            label ( id driftSucceed, bounds ( x 0, y 0, width 150, height 14 ), font default_small, fgColor "#80FF80FF", text "" )
            label ( id driftFailed, bounds ( x 150, y 0, width 150, height 14 ), font default_small, fgColor "#FF8080FF", text "" )
        # The chat the session hears while a test is driven (the last eight lines in the colour of
        # their kind); nothing is typed here, so the input stays hidden.
        window
            id chatWin
            popup modeless
            bounds ( x 712, y 250, width 304, height 156 )
            list
                id chatList
                bounds ( x 4, y 4, width 296, height 148 )
                font default_small
                margin ( x 4, y 2 )
                wrap auto
                select none
                pageSize 8
                maxSize 8
                shadow drop
            edit
                id chatInput
                bounds ( x 4, y 4, width 296, height 22 )
                margin ( x 4, y 0 )
        questWindow ( id questWin, ref questWin )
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
        # The standings: twelve rank rows (the number box coloured by team, the name, the loading
        # state and the owner's kick button) and the two observer seats; rows 20 units apart. The number
        # boxes of rows 1-4 give the four team colours, the names of rows 1 and 2 the own and other colours.
        rankWindow
            id rankWin
            popup modeless
            bounds ( x 8, y 400, width 224, height 288 )
            action ( rankRowClicked )
            label ( id rankNo1, bounds ( x 4, y 265, width 24, height 18 ), align center, font default_small, text "1", background ( color "#2060C0FF" ) )
            label ( id rankName1, bounds ( x 32, y 265, width 112, height 18 ), fgColor "#FFE040FF", text "", shadow drop )
            label ( id rankState1, bounds ( x 146, y 265, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick1, bounds ( x 198, y 265, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo2, bounds ( x 4, y 245, width 24, height 18 ), align center, font default_small, text "2", background ( color "#C03030FF" ) )
            label ( id rankName2, bounds ( x 32, y 245, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState2, bounds ( x 146, y 245, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick2, bounds ( x 198, y 245, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo3, bounds ( x 4, y 225, width 24, height 18 ), align center, font default_small, text "3", background ( color "#30A040FF" ) )
            label ( id rankName3, bounds ( x 32, y 225, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState3, bounds ( x 146, y 225, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick3, bounds ( x 198, y 225, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo4, bounds ( x 4, y 205, width 24, height 18 ), align center, font default_small, text "4", background ( color "#C0A020FF" ) )
            label ( id rankName4, bounds ( x 32, y 205, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState4, bounds ( x 146, y 205, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick4, bounds ( x 198, y 205, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo5, bounds ( x 4, y 185, width 24, height 18 ), align center, font default_small, text "5", background ( color "#2060C0FF" ) )
            label ( id rankName5, bounds ( x 32, y 185, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState5, bounds ( x 146, y 185, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick5, bounds ( x 198, y 185, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo6, bounds ( x 4, y 165, width 24, height 18 ), align center, font default_small, text "6", background ( color "#2060C0FF" ) )
            label ( id rankName6, bounds ( x 32, y 165, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState6, bounds ( x 146, y 165, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick6, bounds ( x 198, y 165, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo7, bounds ( x 4, y 145, width 24, height 18 ), align center, font default_small, text "7", background ( color "#2060C0FF" ) )
            label ( id rankName7, bounds ( x 32, y 145, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState7, bounds ( x 146, y 145, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick7, bounds ( x 198, y 145, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo8, bounds ( x 4, y 125, width 24, height 18 ), align center, font default_small, text "8", background ( color "#2060C0FF" ) )
            label ( id rankName8, bounds ( x 32, y 125, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState8, bounds ( x 146, y 125, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick8, bounds ( x 198, y 125, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo9, bounds ( x 4, y 105, width 24, height 18 ), align center, font default_small, text "9", background ( color "#2060C0FF" ) )
            label ( id rankName9, bounds ( x 32, y 105, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState9, bounds ( x 146, y 105, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick9, bounds ( x 198, y 105, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo10, bounds ( x 4, y 85, width 24, height 18 ), align center, font default_small, text "10", background ( color "#2060C0FF" ) )
            label ( id rankName10, bounds ( x 32, y 85, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState10, bounds ( x 146, y 85, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick10, bounds ( x 198, y 85, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo11, bounds ( x 4, y 65, width 24, height 18 ), align center, font default_small, text "11", background ( color "#2060C0FF" ) )
            label ( id rankName11, bounds ( x 32, y 65, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState11, bounds ( x 146, y 65, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick11, bounds ( x 198, y 65, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankNo12, bounds ( x 4, y 45, width 24, height 18 ), align center, font default_small, text "12", background ( color "#2060C0FF" ) )
            label ( id rankName12, bounds ( x 32, y 45, width 112, height 18 ), fgColor "#FFFFFFFF", text "", shadow drop )
            label ( id rankState12, bounds ( x 146, y 45, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankKick12, bounds ( x 198, y 45, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankObserverIcon1, bounds ( x 4, y 25, width 24, height 18 ), align center, font default_small, fgColor "#A0A0A0FF", text "${str_race_observer_short}" )
            label ( id rankObserverName1, bounds ( x 32, y 25, width 112, height 18 ), fgColor "#C0C0C0FF", text "" )
            label ( id rankObserverState1, bounds ( x 146, y 25, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankObserverKick1, bounds ( x 198, y 25, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
            label ( id rankObserverIcon2, bounds ( x 4, y 5, width 24, height 18 ), align center, font default_small, fgColor "#A0A0A0FF", text "${str_race_observer_short}" )
            label ( id rankObserverName2, bounds ( x 32, y 5, width 112, height 18 ), fgColor "#C0C0C0FF", text "" )
            label ( id rankObserverState2, bounds ( x 146, y 5, width 50, height 18 ), font default_small, fgColor "#A0C0FFFF", text "" )
            button ( id rankObserverKick2, bounds ( x 198, y 5, width 22, height 18 ), click 0, font default_small, buttonDef ( normal btnN, over btnO, pushed btnP ), text "X", action ( kick ) )
        # The race's end: a row per racer (rank, car icon, name, total time) and the footer that keeps
        # the replay under a typed name and continues; it closes itself after 10 s unless a name is typed.
        resultsWindow
            id resultsWin
            bounds ( x 192, y 134, width 640, height 500 )
            background
                tiledImage
                    ref windowFrameSolid
            label ( id resultsTitle, bounds ( x 0, y 456, width 640, height 30 ), align center, font title, text "${str_race_results}", shadow drop )
            label ( id resultsHeadRank, bounds ( x 20, y 428, width 40, height 20 ), font default_small, fgColor "#A0B0D0FF", text "${str_results_rank}" )
            label ( id resultsHeadName, bounds ( x 176, y 428, width 200, height 20 ), font default_small, fgColor "#A0B0D0FF", text "${str_results_name}" )
            label ( id resultsHeadTime, bounds ( x 440, y 428, width 180, height 20 ), font default_small, align right, fgColor "#A0B0D0FF", text "${str_results_time}" )
            # The race just run, watched again in the replay scene.
            button ( id watchReplayBtn, bounds ( x 500, y 458, width 130, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay}", action ( watchReplay ) )
            label ( id player0, bounds ( x 12, y 400, width 616, height 26 ), background ( color "#20304860" ), text "" )
            label ( id rank0, bounds ( x 20, y 400, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon0, bounds ( x 64, y 401, width 96, height 24 ), text "" )
            label ( id name0, bounds ( x 176, y 400, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap0, bounds ( x 440, y 400, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player1, bounds ( x 12, y 372, width 616, height 26 ), background ( color "#18243860" ), text "" )
            label ( id rank1, bounds ( x 20, y 372, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon1, bounds ( x 64, y 373, width 96, height 24 ), text "" )
            label ( id name1, bounds ( x 176, y 372, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap1, bounds ( x 440, y 372, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player2, bounds ( x 12, y 344, width 616, height 26 ), background ( color "#20304860" ), text "" )
            label ( id rank2, bounds ( x 20, y 344, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon2, bounds ( x 64, y 345, width 96, height 24 ), text "" )
            label ( id name2, bounds ( x 176, y 344, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap2, bounds ( x 440, y 344, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player3, bounds ( x 12, y 316, width 616, height 26 ), background ( color "#18243860" ), text "" )
            label ( id rank3, bounds ( x 20, y 316, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon3, bounds ( x 64, y 317, width 96, height 24 ), text "" )
            label ( id name3, bounds ( x 176, y 316, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap3, bounds ( x 440, y 316, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player4, bounds ( x 12, y 288, width 616, height 26 ), background ( color "#20304860" ), text "" )
            label ( id rank4, bounds ( x 20, y 288, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon4, bounds ( x 64, y 289, width 96, height 24 ), text "" )
            label ( id name4, bounds ( x 176, y 288, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap4, bounds ( x 440, y 288, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player5, bounds ( x 12, y 260, width 616, height 26 ), background ( color "#18243860" ), text "" )
            label ( id rank5, bounds ( x 20, y 260, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon5, bounds ( x 64, y 261, width 96, height 24 ), text "" )
            label ( id name5, bounds ( x 176, y 260, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap5, bounds ( x 440, y 260, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player6, bounds ( x 12, y 232, width 616, height 26 ), background ( color "#20304860" ), text "" )
            label ( id rank6, bounds ( x 20, y 232, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon6, bounds ( x 64, y 233, width 96, height 24 ), text "" )
            label ( id name6, bounds ( x 176, y 232, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap6, bounds ( x 440, y 232, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player7, bounds ( x 12, y 204, width 616, height 26 ), background ( color "#18243860" ), text "" )
            label ( id rank7, bounds ( x 20, y 204, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon7, bounds ( x 64, y 205, width 96, height 24 ), text "" )
            label ( id name7, bounds ( x 176, y 204, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap7, bounds ( x 440, y 204, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player8, bounds ( x 12, y 176, width 616, height 26 ), background ( color "#20304860" ), text "" )
            label ( id rank8, bounds ( x 20, y 176, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon8, bounds ( x 64, y 177, width 96, height 24 ), text "" )
            label ( id name8, bounds ( x 176, y 176, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap8, bounds ( x 440, y 176, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player9, bounds ( x 12, y 148, width 616, height 26 ), background ( color "#18243860" ), text "" )
            label ( id rank9, bounds ( x 20, y 148, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon9, bounds ( x 64, y 149, width 96, height 24 ), text "" )
            label ( id name9, bounds ( x 176, y 148, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap9, bounds ( x 440, y 148, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player10, bounds ( x 12, y 120, width 616, height 26 ), background ( color "#20304860" ), text "" )
            label ( id rank10, bounds ( x 20, y 120, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon10, bounds ( x 64, y 121, width 96, height 24 ), text "" )
            label ( id name10, bounds ( x 176, y 120, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap10, bounds ( x 440, y 120, width 180, height 26 ), align right, text "", shadow drop )
            label ( id player11, bounds ( x 12, y 92, width 616, height 26 ), background ( color "#18243860" ), text "" )
            label ( id rank11, bounds ( x 20, y 92, width 36, height 26 ), align center, font default_bold, text "" )
            label ( id carIcon11, bounds ( x 64, y 93, width 96, height 24 ), text "" )
            label ( id name11, bounds ( x 176, y 92, width 250, height 26 ), text "", shadow drop )
            label ( id totalLap11, bounds ( x 440, y 92, width 180, height 26 ), align right, text "", shadow drop )
            window
                id raceResultFooter
                visible
                bounds ( x 0, y 8, width 640, height 52 )
                label ( id saveFileNameTitle, bounds ( x 16, y 14, width 110, height 22 ), text "${str_results_replay_name}" )
                edit
                    id saveFileName
                    bounds ( x 128, y 14, width 240, height 22 )
                    background
                        color "#202830FF"
                    border sunken
                    margin ( x 4, y 0 )
                button ( id saveReplay, bounds ( x 380, y 10, width 116, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_results_save}", action ( saveResultsReplay ) )
                button ( id continueBtn, bounds ( x 508, y 10, width 116, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_results_continue}", action ( resultsContinue ) )
        # The mini-map around the followed car: markers turned to each car's heading, the followed one pulsing.
        window
            id miniMapWin
            popup modeless
            bounds ( x 8, y 136, width 200, height 200 )
            background
                color "#00000060"
            miniMap
                id miniMapWidget
                bounds ( x 0, y 0, width 200, height 200 )
                font default_small
                myCircle ( image ( file Interface/marker.tex, color "#FFD020FF" ) )
                otherCircle ( image ( file Interface/marker.tex, color "#E0E0E0FF" ) )
                leaderCircle ( image ( file Interface/marker.tex, color "#FF8040FF" ) )
                team0Circle ( image ( file Interface/marker.tex, color "#4080FFFF" ) )
                team1Circle ( image ( file Interface/marker.tex, color "#FF4040FF" ) )
                team2Circle ( image ( file Interface/marker.tex, color "#40C060FF" ) )
                team3Circle ( image ( file Interface/marker.tex, color "#FFD040FF" ) )
        # The speedometer and the tachometer of the followed car (Data/dashboard.g).
        window
            id dashboardWin
            popup modeless
            passthruMouseEvent
            bounds ( x 504, y 0, width 512, height 240 )
            raceDashboard
                id dashboard
                bounds ( x 0, y 0, width 512, height 240 )
                font default
                digitFont title
        # The race clock, the speed trophies and the car's state: fuel, durability, tyres, pedals.
        window
            id raceClockWin
            popup modeless
            bounds ( x 412, y 720, width 200, height 46 )
            background
                color "#10182880"
            label ( id currentLapTime, bounds ( x 0, y 22, width 200, height 24 ), align center, font default_big, text "00:00.000", shadow drop )
            label ( id totalTime, bounds ( x 0, y 2, width 200, height 20 ), align center, font default_small, fgColor "#C0D0E0FF", text "00:00.000", shadow drop )
        window
            id zeroToHundredWin
            bounds ( x 412, y 534, width 200, height 46 )
            background
                color "#10182880"
            label ( id zeroToHundredTitle, bounds ( x 0, y 24, width 200, height 20 ), align center, font default_small, text "", shadow drop )
            label ( id zeroToHundred, bounds ( x 0, y 2, width 200, height 22 ), align center, text "", shadow drop )
        window
            id gaugePanelWin
            popup modeless
            bounds ( x 8, y 8, width 200, height 120 )
            background
                color "#10182880"
            label ( id gasPumpImg, bounds ( x 8, y 92, width 40, height 20 ), font default_small, text "${str_race_fuel}" )
            gauge2 ( id gasGauge, bounds ( x 52, y 96, width 140, height 12 ), minValue 0, maxValue 1, overColor "#40C0FFFF", underColor "#40C0FFFF", blinkColor "#FFFFFFFF" )
            label ( id damage, bounds ( x 8, y 70, width 40, height 20 ), font default_small, text "${str_race_durability}" )
            gauge2 ( id damageGauge, bounds ( x 52, y 74, width 140, height 12 ), minValue 0, maxValue 100, overColor "#60E060FF", underColor "#60E060FF", blinkColor "#FFFFFFFF" )
            label ( id tireWear, bounds ( x 8, y 40, width 40, height 20 ), font default_small, text "${str_race_tyres}" )
            label ( id frontLeftTire, bounds ( x 56, y 48, width 12, height 18 ), background ( color "#0000F5FF" ), text "" )
            label ( id frontRightTire, bounds ( x 76, y 48, width 12, height 18 ), background ( color "#0000F5FF" ), text "" )
            label ( id backLeftTire, bounds ( x 56, y 24, width 12, height 18 ), background ( color "#0000F5FF" ), text "" )
            label ( id backRightTire, bounds ( x 76, y 24, width 12, height 18 ), background ( color "#0000F5FF" ), text "" )
            label ( id accelMeterBack, bounds ( x 150, y 8, width 14, height 60 ), background ( color "#00000080" ), text "" )
            label ( id accelMeter, bounds ( x 150, y 8, width 14, height 0 ), background ( color "#40E040FF" ), text "" )
            label ( id brakeMeterBack, bounds ( x 172, y 8, width 14, height 60 ), background ( color "#00000080" ), text "" )
            label ( id brakeMeter, bounds ( x 172, y 8, width 14, height 0 ), background ( color "#E04040FF" ), text "" )
        # The drift score: the total always, the running drift while it lasts, its end well or badly.
        window
            id driftPointWin
            bounds ( x 412, y 584, width 200, height 44 )
            background
                color "#10182860"
            label ( id driftTitle, bounds ( x 0, y 22, width 96, height 20 ), align right, fgColor "#FFD040FF", text "${str_race_drift}", shadow drop )
            label ( id totalDriftPoint, bounds ( x 104, y 22, width 96, height 20 ), text "0", shadow drop )
            label ( id driftPointPlus, bounds ( x 0, y 2, width 200, height 20 ), align center, fgColor "#80FF80FF", text "", shadow drop )
        window
            id driftingWin
            bounds ( x 362, y 480, width 300, height 70 )
            label ( id driftStart, bounds ( x 0, y 44, width 300, height 22 ), align center, fgColor "#FFD040FF", text "${str_race_drift}", shadow drop )
            label ( id driftPoint, bounds ( x 0, y 12, width 300, height 32 ), align center, font title, text "", shadow drop )
            label ( id driftSucceed, bounds ( x 0, y 0, width 150, height 14 ), font default_small, fgColor "#80FF80FF", text "" )
            label ( id driftFailed, bounds ( x 150, y 0, width 150, height 14 ), font default_small, fgColor "#FF8080FF", text "" )
        # The booster: its icon (white ready, red while it recharges or once it is empty, blinking at
        # each refilled second), the charging and empty signs; the meter shows the charge left while
        # the booster key is held or the booster burns, and "not ready" when the key finds it so.
        window
            id boosterWin
            popup modeless
            passthruMouseEvent
            bounds ( x 856, y 246, width 160, height 60 )
            background
                color "#10182880"
            label ( id boosterPan, bounds ( x 4, y 4, width 52, height 52 ), image ( file Interface/booster.tex ) )
            label ( id boosterTitle, bounds ( x 60, y 36, width 96, height 20 ), font default_bold, fgColor "#FFB040FF", text "${str_booster}", shadow drop )
            label
                id boosterTimer
                bounds ( x 60, y 8, width 96, height 22 )
                font default_small
                fgColor "#FFD040FF"
                text "${str_booster_charging}"
                shadow drop
                invisible
                anim
                    type blinkHide
                    count 100000
                    lastState true
                    onOpen false
            label
                id boosterEmpty
                bounds ( x 60, y 8, width 96, height 22 )
                font default_bold
                fgColor "#FF4030FF"
                text "${str_booster_empty}"
                shadow drop
                invisible
                anim
                    type blinkHide
                    count 100000
                    lastState true
                    onOpen false
        window
            id boosterMeterWin
            popup modeless
            passthruMouseEvent
            bounds ( x 856, y 310, width 160, height 44 )
            background
                color "#10182880"
            gauge2 ( id boosterGauge, bounds ( x 8, y 22, width 144, height 14 ), minValue 0, maxValue 100, fgColor "#FF8020FF", overColor "#FF8020FF", underColor "#FF8020FF", blinkColor "#FFFFFFFF" )
            label ( id boosterOverHeated, bounds ( x 0, y 2, width 160, height 18 ), align center, font default_small, fgColor "#FF6040FF", text "${str_booster_not_ready}", shadow drop, invisible )
        # The player's pit stop: "Pit In ..." while the crew works, the time stood so far, the
        # crew's trouble when a fumbled stop costs extra, and at the end the time stood.
        window
            id pitStopWin
            popup modeless
            passthruMouseEvent
            bounds ( x 352, y 420, width 320, height 100 )
            background
                color "#10182CC8"
            label ( id pitStopIcon, bounds ( x 8, y 24, width 52, height 52 ), image ( file Interface/pit.tex ) )
            label ( id pitStopLabel, bounds ( x 64, y 62, width 248, height 30 ), align center, font title, text "", shadow drop )
            label
                id pitStopTimeLabel
                bounds ( x 64, y 32, width 248, height 28 )
                align center
                font default_big
                fgColor "#FFE060FF"
                text ""
                shadow drop
                anim
                    type blinkHide
                    count 6
                    lastState true
                    onOpen false
            label ( id pitStopTroubleLabel, bounds ( x 64, y 6, width 248, height 22 ), align center, fgColor "#FF6040FF", text "${str_pit_trouble}", shadow drop, invisible )
        # The controls: the steering wheel turned as the car's wheels are; with the mouse steering,
        # the knob on its gauge shows where the mouse holds the wheel.
        window
            id inputWin
            popup modeless
            passthruMouseEvent
            bounds ( x 216, y 140, width 96, height 96 )
            label ( id steeringWin, bounds ( x 8, y 8, width 80, height 80 ), background ( image ( file Interface/steering.tex ) ), text "" )
        window
            id steerGaugeWin
            popup modeless
            passthruMouseEvent
            bounds ( x 316, y 150, width 180, height 30 )
            background
                color "#10182880"
            label ( id steerGauge, bounds ( x 6, y 9, width 168, height 12 ), image ( file Interface/steergauge.tex ) )
            label ( id steerKnob, bounds ( x 82, y 3, width 16, height 24 ), image ( file Interface/steerknob.tex ) )
        # The lap just completed, beside the lap counter for a moment (clear of the room mirror).
        window
            id myLapTimeWin
            popup modeless
            passthruMouseEvent
            bounds ( x 172, y 716, width 170, height 44 )
            background
                color "#10182880"
            label ( id myLapTimeTitle, bounds ( x 6, y 12, width 60, height 20 ), font default_small, fgColor "#A0B0D0FF", text "${str_race_lap_time}", shadow drop )
            label ( id myLapTime, bounds ( x 62, y 10, width 102, height 24 ), align right, text "", shadow drop )
        # The race's chat: the last lines in the colour of their kind, and the input the chat key opens.
        window
            id chatWin
            popup modeless
            bounds ( x 216, y 8, width 340, height 124 )
            background
                color "#10182860"
            list
                id chatList
                bounds ( x 4, y 30, width 332, height 90 )
                font default_small
                margin ( x 4, y 2 )
                wrap auto
                select none
                pageSize 5
                maxSize 5
            edit
                id chatInput
                bounds ( x 4, y 4, width 332, height 22 )
                background
                    color "#202830C0"
                border sunken
                margin ( x 4, y 0 )
                action ( chatSend )
        # The race menu (the menu key): go on, leave the race (keeping its replay under the dated
        # name shown, or watching it at once), race again (offline), quit.
        window
            id raceMenuWin
            bounds ( x 362, y 224, width 300, height 320 )
            background
                tiledImage
                    ref windowFrame
            label ( id raceMenuTitle, bounds ( x 0, y 280, width 300, height 28 ), align center, font default_big, text "${str_race_menu}", shadow drop )
            label ( id menuSaveFileName, bounds ( x 10, y 256, width 280, height 18 ), align center, font default_small, fgColor "#A0B0D0FF", text "" )
            button ( id raceMenuContinue, bounds ( x 50, y 210, width 200, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_race_menu_continue}", action ( cancel ) )
            button ( id raceMenuSaveExit, bounds ( x 50, y 170, width 200, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_race_menu_save_exit}", action ( raceSaveExit ) )
            button ( id raceMenuViewExit, bounds ( x 50, y 130, width 200, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_race_menu_view_exit}", action ( raceViewExit ) )
            button ( id raceMenuExit, bounds ( x 50, y 90, width 200, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_race_menu_exit}", action ( raceExit ) )
            button ( id raceMenuRestart, bounds ( x 50, y 50, width 200, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_race_menu_restart}", action ( restart ) )
            button ( id raceMenuQuit, bounds ( x 50, y 10, width 200, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_race_menu_quit}", action ( quit ) )
        # A time attack's menu: go on, leave keeping the laps (they are sent to the server), quit.
        window
            id timeAttackMenuWin
            bounds ( x 362, y 264, width 300, height 200 )
            background
                tiledImage
                    ref windowFrame
            label ( id timeAttackMenuTitle, bounds ( x 0, y 160, width 300, height 28 ), align center, font default_big, text "${str_time_attack}", shadow drop )
            button ( id timeAttackMenuContinue, bounds ( x 50, y 90, width 200, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_race_menu_continue}", action ( cancel ) )
            button ( id timeAttackMenuExit, bounds ( x 50, y 50, width 200, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_ta_menu_exit}", action ( timeAttackExit ) )
            button ( id timeAttackMenuQuit, bounds ( x 50, y 10, width 200, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_race_menu_quit}", action ( quit ) )
        # The paid refuel an empty tank off the pit lane offers, and after paying the hint to stop the car.
        window
            id emergencyRefuelWin
            bounds ( x 362, y 330, width 300, height 110 )
            background
                color "#10182CC0"
            label ( id emergencyRefuelTitle, bounds ( x 0, y 80, width 300, height 24 ), align center, font default_bold, text "${str_refuel_title}", shadow drop )
            label ( id emergencyRefuelCost, bounds ( x 0, y 56, width 300, height 20 ), align center, fgColor "#FFE060FF", text "500" )
            label ( id emergencyRefuelVel, bounds ( x 0, y 36, width 300, height 20 ), align center, font default_small, fgColor "#A0B0D0FF", text "${str_refuel_stop_car}" )
            label ( id emergencyRefuelText, bounds ( x 0, y 8, width 300, height 24 ), align center, text "${str_refuel_wait}", invisible )
            button ( id emergencyRefuelBtn, bounds ( x 75, y 6, width 150, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_refuel_buy}", action ( emergencyRefuel ) )
        # Watching the race from an observer seat: the racer followed, the previous and the next one.
        window
            id observerWin
            bounds ( x 362, y 8, width 300, height 40 )
            background
                color "#10182880"
            button ( id observePrevBtn, bounds ( x 4, y 6, width 40, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "<", action ( observePrevBtn ) )
            label ( id observedLabel, bounds ( x 48, y 18, width 204, height 18 ), align center, font default_small, fgColor "#A0B0D0FF", text "${str_observing}" )
            label ( id playerNameStatic, bounds ( x 48, y 2, width 204, height 18 ), align center, text "" )
            button ( id observeNextBtn, bounds ( x 256, y 6, width 40, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text ">", action ( observeNextBtn ) )
        # Shown while somebody in the room watches the player's car.
        window
            id observerIconWin
            bounds ( x 980, y 700, width 36, height 36 )
            label ( id observerIcon, bounds ( x 0, y 0, width 36, height 36 ), align center, font default_bold, fgColor "#FFD040FF", text "${str_watched_mark}", invisible )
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
        # "GO!": it stays three seconds from its opening, then closes itself.
        window
            id startSignWin
            bounds
                x 362
                y 444
                width 300
                height 80
            onOpen ( durateStartSignWin ( 3000 ) )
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
            id damageCostWin
            bounds
                x 412
                y 176
                width 200
                height 40
            background
                color "#40101080"
            label
                id damageCostLabel
                bounds
                    x 0
                    y 4
                    width 200
                    height 32
                align center
                font title
                color "#FF6060FF"
                text ""
                shadow drop
        window
            id bestRecordsWin
            bounds
                x 8
                y 8
                width 280
                height 156
            background
                color "#10182880"
            label
                id bestRecordsLabel
                bounds
                    x 0
                    y 132
                    width 280
                    height 20
                align center
                text "${str_race_best_records}"
                shadow drop
            label
                id bestCarImage
                bounds
                    x 8
                    y 98
                    width 112
                    height 28
                text ""
            label
                id bestCarName
                bounds
                    x 128
                    y 102
                    width 144
                    height 20
                align left
                font default_small
                text ""
                shadow drop
            window
                id bestDriver0
                bounds
                    x 8
                    y 72
                    width 264
                    height 20
                label
                    id bname0
                    bounds
                        x 0
                        y 0
                        width 150
                        height 20
                    align left
                    text ""
                    shadow drop
                label
                    id brecord0
                    bounds
                        x 152
                        y 0
                        width 112
                        height 20
                    align right
                    text ""
                    shadow drop
            window
                id bestDriver1
                bounds
                    x 8
                    y 52
                    width 264
                    height 20
                label
                    id bname1
                    bounds
                        x 0
                        y 0
                        width 150
                        height 20
                    align left
                    text ""
                    shadow drop
                label
                    id brecord1
                    bounds
                        x 152
                        y 0
                        width 112
                        height 20
                    align right
                    text ""
                    shadow drop
            window
                id bestDriver2
                bounds
                    x 8
                    y 32
                    width 264
                    height 20
                label
                    id bname2
                    bounds
                        x 0
                        y 0
                        width 150
                        height 20
                    align left
                    text ""
                    shadow drop
                label
                    id brecord2
                    bounds
                        x 152
                        y 0
                        width 112
                        height 20
                    align right
                    text ""
                    shadow drop
            label
                id bmyrecordTitle
                bounds
                    x 8
                    y 8
                    width 150
                    height 20
                align left
                text "${str_race_my_record}"
                shadow drop
            label
                id bmyrecord
                bounds
                    x 160
                    y 8
                    width 112
                    height 20
                align right
                text ""
                shadow drop
        window
            id taNewRecordWin
            bounds
                x 312
                y 220
                width 400
                height 90
            background
                color "#10182880"
            anim
                type zoom
                duration 350
                onClose false
                ratio
                    add ( 0.4, add ( mul ( 0.6, div ( elapsed, duration ) ), mul ( 0.3, sin ( mul ( 3.14159, div ( elapsed, duration ) ) ) ) ) )
            label
                id taNewRecordLabel
                bounds
                    x 0
                    y 50
                    width 400
                    height 34
                align center
                font title
                text "${str_ta_new_record}"
                shadow drop
            label
                id taNewTimeLabel
                bounds
                    x 0
                    y 10
                    width 400
                    height 34
                align center
                font default_big
                text ""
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
                y 460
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
            id leaderTimeWin
            bounds
                x 816
                y 586
                width 200
                height 64
            background
                color "#10182880"
            label
                id leaderTimeText
                bounds
                    x 0
                    y 32
                    width 200
                    height 30
                align center
                text ""
                shadow drop
            label
                id foreTimeText
                bounds
                    x 0
                    y 2
                    width 200
                    height 30
                align center
                text ""
                shadow drop
        window
            id followerTimeWin
            bounds
                x 816
                y 550
                width 200
                height 32
            background
                color "#10182880"
            label
                id followerTimeText
                bounds
                    x 0
                    y 1
                    width 200
                    height 30
                align center
                text ""
                shadow drop
        window
            id bestLapTimeWin
            popup modeless
            bounds
                x 736
                y 656
                width 280
                height 108
            background
                color "#10182880"
            label
                id bestLapTitle
                bounds
                    x 6
                    y 86
                    width 268
                    height 20
                align left
                text "${str_race_best_laps}"
                shadow drop
            label
                id bestLapNameMe
                bounds
                    x 6
                    y 64
                    width 150
                    height 20
                align left
                text ""
                shadow drop
            label
                id bestLapTimeMe
                bounds
                    x 160
                    y 64
                    width 114
                    height 20
                align right
                text ""
                shadow drop
            label
                id bestLapName1
                bounds
                    x 6
                    y 44
                    width 150
                    height 20
                align left
                text ""
                shadow drop
            label
                id bestLapTime1
                bounds
                    x 160
                    y 44
                    width 114
                    height 20
                align right
                text ""
                shadow drop
            label
                id bestLapName2
                bounds
                    x 6
                    y 24
                    width 150
                    height 20
                align left
                text ""
                shadow drop
            label
                id bestLapTime2
                bounds
                    x 160
                    y 24
                    width 114
                    height 20
                align right
                text ""
                shadow drop
            label
                id bestLapName3
                bounds
                    x 6
                    y 4
                    width 150
                    height 20
                align left
                text ""
                shadow drop
            label
                id bestLapTime3
                bounds
                    x 160
                    y 4
                    width 114
                    height 20
                align right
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
        # The corner sign of the gate the viewed car just passed (the scene sets its picture), to
        # the right of the road ahead: it pops up from small, overshoots a little and settles; the
        # scene closes it after 2 s, at once.
        window
            id dirSignWin
            bounds
                x 904
                y 440
                width 80
                height 80
            anim
                type zoom
                duration 350
                onClose false
                ratio
                    add ( 0.4, add ( mul ( 0.6, div ( elapsed, duration ) ), mul ( 0.3, sin ( mul ( 3.14159, div ( elapsed, duration ) ) ) ) ) )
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
        # The prize of the race just run, part by part, and the installed driver's experience filling
        # up; a second after it opens the prize stamp shows.
        rewardWindow
            id rewardWin
            bounds ( x 16, y 130, width 992, height 440 )
            background
                tiledImage
                    ref windowFrameSolid
            # The podium: the first three cars on their steps, their drivers' names above them.
            # The camera flies in from beside the winner's car ("anim") and comes to rest at "pos",
            # looking at "target"; the names stand two metres over the drivers, "scale" metres a
            # pixel of their "font".
            stage
                camera ( pos ( x 0, y -24, z 9 ), target ( x 0, y 0, z 0.8 ), fov 40, anim Stage/Podium/camera.vra )
                font ( file Font/NanumGothicBold.ttf, size 28, border 2, scale 0.03 )
                sky clearNoon
                mesh
                    file Stage/Podium/podium.nod
                    cars ( gold carGold, silver carSilver, bronze carBronze )
                    drivers ( gold driverGold, silver driverSilver, bronze driverBronze )
                    raceQueens ( gold1, gold2, silver1, bronze1 )
                    attachments ( gold ( file Stage/Staff/trophy.nod, cp hand ) )
                effect ( effect podiumSparkle, cp trophy )
                levelUpEffect levelUp
            environment ( id rewardEnv, bounds ( x 12, y 12, width 432, height 380 ) )
            label ( id rewardTitle, bounds ( x 0, y 398, width 992, height 30 ), align center, font title, text "${str_reward_title}", shadow drop )
            label ( id teamRankTitle, bounds ( x 456, y 292, width 240, height 22 ), fgColor "#A0B0D0FF", text "${str_reward_team_rank}" )
            label ( id teamRankLabel, bounds ( x 712, y 292, width 200, height 22 ), align right, fgColor "#FFFFFFFF", text "" )
            label ( id basePrizeTitle, bounds ( x 456, y 266, width 240, height 22 ), fgColor "#A0B0D0FF", text "${str_reward_base_prize}" )
            label ( id basePrizeLabel, bounds ( x 712, y 266, width 200, height 22 ), align right, fgColor "#FFFFFFFF", text "" )
            label ( id courseBonusTitle, bounds ( x 456, y 240, width 240, height 22 ), fgColor "#A0B0D0FF", text "${str_reward_course_bonus}" )
            label ( id courseBonusLabel, bounds ( x 712, y 240, width 200, height 22 ), align right, fgColor "#FFFFFFFF", text "" )
            label ( id finishBonusTitle, bounds ( x 456, y 214, width 240, height 22 ), fgColor "#A0B0D0FF", text "${str_reward_finish_bonus}" )
            label ( id finishBonusLabel, bounds ( x 712, y 214, width 200, height 22 ), align right, fgColor "#FFFFFFFF", text "" )
            label ( id teamBonusTitle, bounds ( x 456, y 188, width 240, height 22 ), fgColor "#A0B0D0FF", text "${str_reward_team_bonus}" )
            label ( id teamBonusLabel, bounds ( x 712, y 188, width 200, height 22 ), align right, fgColor "#FFFFFFFF", text "" )
            label ( id carClassBonusTitle, bounds ( x 456, y 162, width 240, height 22 ), fgColor "#A0B0D0FF", text "${str_reward_class_bonus}" )
            label ( id carClassBonusLabel, bounds ( x 712, y 162, width 200, height 22 ), align right, fgColor "#FFFFFFFF", text "" )
            label ( id driftBonusTitle, bounds ( x 456, y 136, width 240, height 22 ), fgColor "#A0B0D0FF", text "${str_reward_drift_bonus}" )
            label ( id driftBonusLabel, bounds ( x 712, y 136, width 200, height 22 ), align right, fgColor "#FFFFFFFF", text "" )
            label ( id repairChargeTitle, bounds ( x 456, y 110, width 240, height 22 ), fgColor "#A0B0D0FF", text "${str_reward_repair_charge}" )
            label ( id repairChargeLabel, bounds ( x 712, y 110, width 200, height 22 ), align right, fgColor "#FF8080FF", text "" )
            label ( id totalPrizeTitle, bounds ( x 456, y 70, width 240, height 28 ), font default_bold, text "${str_reward_total_prize}" )
            label ( id totalPrizeLabel, bounds ( x 712, y 70, width 160, height 28 ), align right, font default_bold, fgColor "#FFE060FF", text "", shadow drop )
            label ( id totalPrizeMALabel, bounds ( x 876, y 70, width 80, height 28 ), margin ( x 4 ), fgColor "#FFE060FF", text "${str_reward_money_unit}" )
            label ( id jumpPrizeLabel, bounds ( x 712, y 100, width 160, height 28 ), align right, font default_bold, fgColor "#FFE060FF", text "" )
            label ( id jumpPrizeMALabel, bounds ( x 876, y 100, width 80, height 28 ), margin ( x 4 ), fgColor "#FFE060FF", text "" )
            label ( id driverExpTitle, bounds ( x 456, y 40, width 120, height 22 ), fgColor "#A0B0D0FF", text "${str_reward_driver_exp}" )
            gauge2 ( id driverExpGauge, bounds ( x 582, y 44, width 260, height 14 ), minValue 0, maxValue 100, underColor "#30384880", overColor "#60C0FFFF", blinkColor "#FFFFFFFF" )
            label ( id driverExpLabel, bounds ( x 852, y 40, width 110, height 22 ), align right, text "" )
            button ( id rewardContinueBtn, bounds ( x 852, y 8, width 124, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_results_continue}", action ( rewardContinue ) )
            window
                id prizeWin
                bounds ( x 582, y 320, width 260, height 40 )
                background
                    color "#C08020E0"
                label ( id prizeWinText, bounds ( x 0, y 0, width 260, height 40 ), align center, font default_big, text "${str_reward_prize_win}", shadow drop )
            window
                id jumpPrizeWin
                bounds ( x 582, y 320, width 260, height 40 )
                background
                    color "#2080C0E0"
                label ( id jumpPrizeWinText, bounds ( x 0, y 0, width 260, height 40 ), align center, font default_big, text "${str_reward_jump_prize_win}", shadow drop )
        # The jump contest: the jump's time left, the three best jumps with the viewed racer's own,
        # a jump's result as it arrives, and the notice while another racer jumps.
        window
            id jumpTimeWin
            bounds ( x 412, y 600, width 200, height 50 )
            background
                color "#10182880"
            label ( id jumpTime, bounds ( x 0, y 8, width 200, height 34 ), align center, font default_big, text "", shadow drop )
        window
            id bestDistanceWin
            bounds ( x 16, y 560, width 260, height 120 )
            background
                color "#10182880"
            label ( id bestDistanceTitle, bounds ( x 8, y 94, width 244, height 22 ), fgColor "#A0B0D0FF", text "${str_jump_best}" )
            label ( id bestDistanceName1, bounds ( x 8, y 72, width 150, height 20 ), text "", shadow drop )
            label ( id bestDistance1, bounds ( x 160, y 72, width 92, height 20 ), align right, text "", shadow drop )
            label ( id bestDistanceName2, bounds ( x 8, y 52, width 150, height 20 ), text "", shadow drop )
            label ( id bestDistance2, bounds ( x 160, y 52, width 92, height 20 ), align right, text "", shadow drop )
            label ( id bestDistanceName3, bounds ( x 8, y 32, width 150, height 20 ), text "", shadow drop )
            label ( id bestDistance3, bounds ( x 160, y 32, width 92, height 20 ), align right, text "", shadow drop )
            label ( id bestPlayerDistanceName, bounds ( x 8, y 6, width 150, height 20 ), fgColor "#FFE060FF", text "${str_jump_own}", shadow drop )
            label ( id bestPlayerDistance, bounds ( x 160, y 6, width 92, height 20 ), align right, fgColor "#FFE060FF", text "", shadow drop )
        window
            id jumpResultWin
            bounds ( x 312, y 420, width 400, height 90 )
            background
                color "#10182890"
            label ( id jumpNameLabel, bounds ( x 0, y 50, width 400, height 30 ), align center, font default_big, text "", shadow drop )
            label ( id jumpDistanceLabel, bounds ( x 0, y 10, width 400, height 34 ), align center, font default_big, fgColor "#FFE060FF", text "", shadow drop )
        window
            id jumpWaitWin
            bounds ( x 362, y 560, width 300, height 40 )
            background
                color "#10182880"
            label ( id jumpWaitLabel, bounds ( x 0, y 8, width 300, height 24 ), align center, text "${str_jump_waiting}", shadow drop )
        # The developer's windows (F11 opens and closes them): the renderer's figures, the clamp and
        # collision options with the driver's abilities, the network table, the assists and the gate.
        debugWin
            id debugWin
            bounds ( x 8, y 440, width 300, height 110 )
            background
                color "#000000A0"
            label ( id camera, bounds ( x 6, y 88, width 288, height 18 ), font default_small, text "camera" )
            label ( id fps, bounds ( x 6, y 68, width 288, height 18 ), font default_small, text "fps" )
            label ( id renderStats, bounds ( x 6, y 48, width 288, height 18 ), font default_small, text "render" )
            label ( id lightInfo, bounds ( x 6, y 28, width 288, height 18 ), font default_small, text "lights" )
            label ( id filterStats, bounds ( x 6, y 8, width 288, height 18 ), font default_small, text "filters" )
        window
            id debug2Win
            bounds ( x 316, y 330, width 360, height 248 )
            background
                color "#000000A0"
            list
                id assistList
                bounds ( x 4, y 104, width 352, height 140 )
                margin ( x 2, y 0 )
                rowHeight 14
                select none
                font default_small
                column ( type string, width 100 )
            label ( id clampMethod, bounds ( x 6, y 82, width 348, height 18 ), font default_small, text "" )
            label ( id collisionShape, bounds ( x 6, y 62, width 348, height 18 ), font default_small, text "" )
            label ( id trackPointLabel, bounds ( x 6, y 42, width 348, height 18 ), font default_small, text "" )
            label ( id assistTotalLabel, bounds ( x 6, y 22, width 348, height 18 ), font default_small, text "" )
        window
            id debug3Win
            bounds ( x 8, y 8, width 1008, height 316 )
            background
                color "#000000A0"
            list
                id debugList
                bounds ( x 4, y 4, width 1000, height 308 )
                margin ( x 2, y 0 )
                rowHeight 14
                select none
                font default_small
                column ( type string, width 100 )
    scene
        id replay
        dimension ( 1024, 768 )
        # The race's own heads-up windows (made from the race scene's definitions), placed where
        # the replay's control bar leaves room: the standings, the map, the dials and gauges, the
        # chat, the drift score, and the results (Ctrl+R).
        raceWindows
            rankWin ( x 8, y 380 )
            miniMapWin ( x 816, y 412 )
            dashboardWin ( x 504, y 88 )
            gaugePanelWin ( x 8, y 88 )
            chatWin ( x 8, y 216 )
            driftPointWin
            driftingWin
            resultsWin
            jumpResultWin
            bestDistanceWin ( x 760, y 88 )
        # The camera of the followed car: the racing camera with the race's distances.
        window
            id racingViewWin
            bounds ( x 0, y 0, width 1024, height 768 )
            racingCamera
                id racingCamera
                bounds ( x 0, y 0, width 1024, height 768 )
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
        # The display options (the menu's "Options", or the control bar's "Menu"): a check row per
        # option with its Ctrl key, and the keys without a check mark.
        window
            id optionWin
            bounds ( x 352, y 150, width 320, height 470 )
            background
                tiledImage
                    ref windowFrame
            label ( id optionTitle, bounds ( x 8, y 434, width 304, height 24 ), align center, text "${str_replay_options}" )
            replayOptionWindow
                id replayOptionWin
                visible
                bounds ( x 12, y 60, width 296, height 370 )
                cells
                    circle ( class label, bounds ( x 0, y 0, width 16, height 18 ), align center, text "-" )
                    check ( class check, bounds ( x 0, y 0, width 18, height 18 ), checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), action ( option ) )
                    column1 ( class label, bounds ( x 0, y 0, width 50, height 18 ), font default_small )
                    column2 ( class label, bounds ( x 0, y 0, width 220, height 18 ), font default_small )
                    col0 2
                    col1 26
                    col2 76
                    y 346
                    next 24
                item ( col1 "^S", col2 "${str_replay_option_dash}", check )
                item ( col1 "^M", col2 "${str_replay_option_minimap}", check )
                item ( col1 "^A", col2 "${str_replay_option_input}", check )
                item ( col1 "^C", col2 "${str_replay_option_chat}", check )
                item ( col1 "^N", col2 "${str_replay_option_nametags}", check )
                item ( col1 "^T", col2 "${str_replay_option_laps}", check )
                item ( col1 "^U", col2 "${str_replay_option_control}", check )
                item ( col1 "^I", col2 "${str_replay_option_indicators}", check )
                item ( col1 "^D", col2 "${str_replay_option_drift}", check )
                item ( col1 "R", col2 "${str_replay_option_results}" )
                item ( col1 "Caps", col2 "${str_replay_option_hud}" )
                item ( col1 "+ / -", col2 "${str_replay_option_zoom}" )
            button ( id defaultSettingsBtn, bounds ( x 20, y 16, width 130, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_defaults}", action ( defaultSettings ) )
            button ( id optionCloseBtn, bounds ( x 170, y 16, width 130, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_close}", action ( closeModal ) )
        # The race's numbers of the followed car: lap, position, lap times and the best laps; the
        # lap window top left above the standings, clear of the room mirror's glass.
        window
            id lapWin
            bounds ( x 8, y 676, width 200, height 84 )
            background ( color "#0A1018A0" )
            label ( id lapTitle, bounds ( x 8, y 56, width 60, height 22 ), text "${str_race_lap}", shadow drop )
            label ( id curLapLabel, bounds ( x 70, y 56, width 40, height 22 ), align right, text "1", shadow drop )
            label ( id lapSlash, bounds ( x 112, y 56, width 12, height 22 ), text "/", shadow drop )
            label ( id totalLapLabel, bounds ( x 124, y 56, width 40, height 22 ), text "3", shadow drop )
            label ( id rankTitle, bounds ( x 8, y 30, width 60, height 22 ), text "${str_replay_position}", shadow drop )
            label ( id rankLabel, bounds ( x 70, y 30, width 94, height 22 ), text "", shadow drop )
            label ( id speedValueLabel, bounds ( x 8, y 4, width 184, height 22 ), text "", shadow drop )
        window
            id lapTimeWin
            bounds ( x 752, y 628, width 264, height 132 )
            background ( color "#0A1018A0" )
            label ( id lapTimeTitle, bounds ( x 8, y 104, width 100, height 22 ), font default_small, text "${str_replay_lap_time}", shadow drop )
            label ( id currentLapTime, bounds ( x 110, y 104, width 146, height 22 ), align right, text "--:--.---", shadow drop )
            label ( id totalTimeTitle, bounds ( x 8, y 80, width 100, height 22 ), font default_small, text "${str_replay_total_time}", shadow drop )
            label ( id totalTime, bounds ( x 110, y 80, width 146, height 22 ), align right, text "--:--.---", shadow drop )
            label ( id bestLapsTitle, bounds ( x 8, y 56, width 248, height 20 ), font default_small, text "${str_race_best_records}", shadow drop )
            label ( id bestLapName1, bounds ( x 8, y 38, width 130, height 18 ), font default_small, text "", shadow drop )
            label ( id bestLapTime1, bounds ( x 140, y 38, width 116, height 18 ), font default_small, align right, text "--:--.---", shadow drop )
            label ( id bestLapName2, bounds ( x 8, y 20, width 130, height 18 ), font default_small, text "", shadow drop )
            label ( id bestLapTime2, bounds ( x 140, y 20, width 116, height 18 ), font default_small, align right, text "--:--.---", shadow drop )
            label ( id bestLapName3, bounds ( x 8, y 2, width 130, height 18 ), font default_small, text "", shadow drop )
            label ( id bestLapTime3, bounds ( x 140, y 2, width 116, height 18 ), font default_small, align right, text "--:--.---", shadow drop )
        # The control bar: the followed driver, play and stop, slower and faster, the speed, the
        # scrub over the whole replay, the list of replays, the menu and the way back.
        window
            id controlWin
            bounds ( x 112, y 8, width 800, height 72 )
            background
                tiledImage
                    ref windowFrame
            button ( id prevUserBtn, bounds ( x 8, y 40, width 28, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "<", noSound )
            label ( id userLabel, bounds ( x 40, y 40, width 300, height 24 ), align center, text "", shadow drop )
            button ( id nextUserBtn, bounds ( x 344, y 40, width 28, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text ">", noSound )
            button ( id openBtn, bounds ( x 380, y 40, width 90, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_open}", noSound )
            button ( id playBtn, bounds ( x 476, y 40, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_play}", noSound )
            button ( id stopBtn, bounds ( x 540, y 40, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_stop}", noSound )
            button ( id slowerBtn, bounds ( x 604, y 40, width 32, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "-", noSound )
            label ( id speedLabel, bounds ( x 638, y 40, width 56, height 24 ), align center, text "1x", shadow drop )
            button ( id fasterBtn, bounds ( x 696, y 40, width 32, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "+", noSound )
            button ( id optionBtn, bounds ( x 732, y 40, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_menu}", noSound )
            scrub
                id timeScrub
                bounds ( x 8, y 10, width 784, height 20 )
                background ( color "#101820FF" )
                image ( ref btnO )
                action ( seek )
        # The edit windows (Ctrl+E): the replay's name, the exact speed and time, raw or
        # interpolated playback, crop and save.
        window
            id replayNameWin
            bounds ( x 312, y 728, width 400, height 32 )
            background ( color "#0A1018C0" )
            label ( id replayNameLabel, bounds ( x 8, y 4, width 384, height 24 ), align center, text "", shadow drop )
        window
            id editWin
            bounds ( x 112, y 88, width 800, height 40 )
            background ( color "#0A1018C0" )
            label ( id timeFactorTitle, bounds ( x 8, y 8, width 70, height 24 ), font default_small, text "${str_replay_speed}" )
            edit ( id timeFactorEdit, bounds ( x 80, y 8, width 90, height 24 ), background ( color "#202830FF" ), border sunken, margin ( x 4, y 0 ), action ( timeFactor ) )
            label ( id scrubTitle, bounds ( x 180, y 8, width 70, height 24 ), font default_small, text "${str_replay_seconds}" )
            edit ( id scrubEdit, bounds ( x 252, y 8, width 110, height 24 ), background ( color "#202830FF" ), border sunken, margin ( x 4, y 0 ), action ( seek ) )
            button ( id rawBtn, bounds ( x 372, y 8, width 70, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_raw}", noSound )
            button ( id interpBtn, bounds ( x 446, y 8, width 70, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_smooth}", noSound )
            button ( id cropBtn, bounds ( x 520, y 8, width 130, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_crop}", noSound )
            button ( id saveReplayBtn, bounds ( x 654, y 8, width 138, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_save}", noSound )
        window
            id buttonWin
            bounds ( x 112, y 136, width 800, height 40 )
            background ( color "#0A1018C0" )
            button ( id debugBeginBtn, bounds ( x 8, y 8, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "|<", noSound )
            button ( id debugRewindBtn, bounds ( x 72, y 8, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "<<", noSound )
            button ( id debugRevPlayBtn, bounds ( x 136, y 8, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "<", noSound )
            button ( id debugPauseBtn, bounds ( x 200, y 8, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "||", noSound )
            button ( id debugStopBtn, bounds ( x 264, y 8, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "0x", noSound )
            button ( id debugPlayBtn, bounds ( x 328, y 8, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text ">", noSound )
            button ( id debugFfBtn, bounds ( x 392, y 8, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text ">>", noSound )
            button ( id debugEndBtn, bounds ( x 456, y 8, width 60, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text ">|", noSound )
            button ( id debugLoopBtn, bounds ( x 520, y 8, width 80, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_loop}", noSound )
            label ( id clampMethod, bounds ( x 608, y 8, width 90, height 24 ), font default_small, text "" )
            label ( id collisionShape, bounds ( x 700, y 8, width 92, height 24 ), font default_small, text "" )
        # The marked values over the whole replay (left: the cursor, right drag: a stretch of time,
        # wheel: zoom, middle: everything, P: points or steps).
        window
            id graphWin
            bounds ( x 316, y 184, width 700, height 260 )
            background ( color "#0A1018C0" )
            replayGraph
                id graph
                bounds ( x 4, y 4, width 692, height 252 )
                font default_small
                background ( color "#00000080" )
        # Every recorded value of the followed car at the play position; a click marks a value.
        window
            id instantWin
            bounds ( x 8, y 184, width 300, height 480 )
            background ( color "#0A1018C0" )
            list
                id instant
                bounds ( x 4, y 36, width 292, height 440 )
                margin ( x 4, y 1 )
                rowHeight 16
                font default_small
                bgColor "#0A1018FF"
                border thinGrayFlat
                column ( type string, width 6 )
                column ( type string, width 54 )
                column ( type string, width 40 )
            button ( id clearBtn, bounds ( x 4, y 4, width 120, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_clear}", noSound )
        # The menu (Escape), the replay list, and the answers.
        window
            id replayMenuWin
            bounds ( x 392, y 254, width 240, height 244 )
            background
                tiledImage
                    ref windowFrame
            label ( id replayMenuTitle, bounds ( x 8, y 208, width 224, height 24 ), align center, text "${str_replay_menu}" )
            button ( id menuResumeBtn, bounds ( x 30, y 170, width 180, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_resume}", action ( closeModal ) )
            button ( id menuOpenBtn, bounds ( x 30, y 132, width 180, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_open}", action ( open ) )
            button ( id menuSaveBtn, bounds ( x 30, y 94, width 180, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_save}", action ( saveReplay ) )
            button ( id menuOptionsBtn, bounds ( x 30, y 56, width 180, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_options}", action ( options ) )
            button ( id exitBtn, bounds ( x 30, y 18, width 180, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${cmd_exit}", action ( back ) )
        window
            id replayListWin
            bounds ( x 312, y 184, width 400, height 400 )
            background
                tiledImage
                    ref windowFrame
            label ( id replayListTitle, bounds ( x 8, y 364, width 384, height 24 ), align center, text "${str_replay_list}" )
            list
                id replayList
                bounds ( x 16, y 60, width 368, height 296 )
                margin ( x 4, y 2 )
                rowHeight 22
                font default
                bgColor "#0A1018FF"
                background
                    color "#0A101880"
                border thinGrayFlat
                column ( type string, width 100 )
                action ( playReplay )
            button ( id replayListBtn, bounds ( x 96, y 16, width 100, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_play}" )
            button ( id replayListCancelBtn, bounds ( x 204, y 16, width 100, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_cancel}", action ( back ) )
        window
            id noReplaysWin
            bounds ( x 312, y 320, width 400, height 128 )
            background
                tiledImage
                    ref windowFrame
            label ( id noReplaysLabel, bounds ( x 16, y 70, width 368, height 40 ), align center, text "${str_replay_none}" )
            button ( id noReplaysOkBtn, bounds ( x 150, y 16, width 100, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_ok}", action ( back ) )
        window
            id badReplayWin
            bounds ( x 312, y 320, width 400, height 128 )
            background
                tiledImage
                    ref windowFrame
            label ( id badReplayLabel, bounds ( x 16, y 70, width 368, height 40 ), align center, text "${str_replay_bad}" )
            button ( id badReplayOkBtn, bounds ( x 96, y 16, width 100, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_ok}", action ( back ) )
            button ( id badReplayOpenBtn, bounds ( x 204, y 16, width 100, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_replay_open}", action ( open ) )
        window
            id replaySavedWin
            bounds ( x 312, y 320, width 400, height 128 )
            background
                tiledImage
                    ref windowFrame
            label ( id replaySavedLabel, bounds ( x 16, y 70, width 368, height 40 ), align center, text "" )
            button ( id replaySavedOkBtn, bounds ( x 150, y 16, width 100, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_ok}", action ( closeModal ) )
        window
            id saveErrorWin
            bounds ( x 312, y 320, width 400, height 128 )
            background
                tiledImage
                    ref windowFrame
            label ( id errorStatic, bounds ( x 16, y 70, width 368, height 40 ), align center, text "${str_replay_not_saved}" )
            button ( id saveErrorOkBtn, bounds ( x 150, y 16, width 100, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_ok}", action ( closeModal ) )
        window
            id loginErrorWin
            bounds ( x 312, y 320, width 400, height 128 )
            background
                tiledImage
                    ref windowFrame
            label ( id disconnectedLabel, bounds ( x 16, y 70, width 368, height 40 ), align center, text "${disconnected}" )
            button ( id loginErrorOkBtn, bounds ( x 150, y 16, width 100, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_ok}", action ( closeModal ) )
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
        # Starts an offline race against AI cars on the first course ("quickRace"), or a time
        # attack there alone against the ghost of the best lap ("timeAttack").
        window
            id quickRaceWin
            popup modeless
            bounds
                x 680
                y 468
                width 160
                height 80
            background
                tiledImage
                    ref windowFrame
            button
                id quickRaceBtn
                bounds
                    x 8
                    y 42
                    width 144
                    height 32
                buttonDef
                    normal btnN
                    over btnO
                    pushed btnP
                text "${str_quick_race}"
                noSound
                action ( quickRace )
            button
                id timeAttackBtn
                bounds
                    x 8
                    y 6
                    width 144
                    height 32
                buttonDef
                    normal btnN
                    over btnO
                    pushed btnP
                text "${str_time_attack}"
                noSound
                action ( timeAttack )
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
        # The lobby's channel list and race room (the shared definitions).
        newChannelListWindow ( id newChannelListWin, ref newChannelListWin )
        newChannelWindow ( id newChannelWin, ref newChannelWin )
        # The options (O) and the player's music, the windows the garage shows.
        optionWindow ( id newOptionWin, ref newOptionWin )
        customMusicWindow ( id customMusicWin, ref customMusicWin )
        guideNoticeWindow ( id guideNoticeWin, ref guideNoticeWin )
        # Plays the player's last replay ("playLastReplay"); without one, the replay list.
        window
            id lastReplayWin
            popup modeless
            bounds ( x 680, y 350, width 160, height 48 )
            background
                tiledImage
                    ref windowFrame
            button
                id lastReplayBtn
                bounds ( x 8, y 8, width 144, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_replay}"
                noSound
                action ( playLastReplay )
        # A jump contest against AI cars on the jump course ("jumpContest").
        window
            id jumpContestWin
            popup modeless
            bounds ( x 680, y 292, width 160, height 48 )
            background
                tiledImage
                    ref windowFrame
            button
                id jumpContestBtn
                bounds ( x 8, y 8, width 144, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_jump_contest}"
                noSound
                action ( jumpContest )
        # The toolkit's sample: a framed window with labels in three alignments, shadowed texts,
        # an image turned and mirrored, an image under a text, each border style and the two
        # disabled looks (a label keeps its text; a widget without content is dimmed).
        window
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
                text "${str_game_title}"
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
    # --- The garage's car change, car information, licence, guide and follow windows ---
    # The car to race with: the owned cars of the ticked classes (a mark over a class button
    # means its class is listed), the chosen car turning beside its figures.
    carChangeWindow
        id carChangeWin
        bounds ( x 187, y 104, width 650, height 560 )
        background ( tiledImage ( ref windowFrame ) )
        label ( id carChangeTitle, bounds ( x 16, y 520, width 618, height 28 ), align center, font title, text "${str_car_change_title}" )
        button ( id l1ClassBtn, bounds ( x 16, y 480, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "L1", action ( carClassChanged 1 ) )
        button ( id l2ClassBtn, bounds ( x 84, y 480, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "L2", action ( carClassChanged 2 ) )
        button ( id l3ClassBtn, bounds ( x 152, y 480, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "L3", action ( carClassChanged 3 ) )
        button ( id l4ClassBtn, bounds ( x 220, y 480, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "L4", action ( carClassChanged 4 ) )
        button ( id l5ClassBtn, bounds ( x 288, y 480, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "L5", action ( carClassChanged 5 ) )
        button ( id l6ClassBtn, bounds ( x 356, y 480, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "F", action ( carClassChanged 6 ) )
        label ( id l1SelectionLabel, bounds ( x 20, y 486, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id l2SelectionLabel, bounds ( x 88, y 486, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id l3SelectionLabel, bounds ( x 156, y 486, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id l4SelectionLabel, bounds ( x 224, y 486, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id l5SelectionLabel, bounds ( x 292, y 486, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id l6SelectionLabel, bounds ( x 360, y 486, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        check ( id ownedCarCheck, bounds ( x 430, y 484, width 100, height 20 ), font default_small, text "${str_owned_cars}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6, action ( updateCarList ) )
        check ( id basicCarCheck, bounds ( x 536, y 484, width 100, height 20 ), font default_small, text "${str_basic_cars}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6, action ( updateCarList ) )
        myCarListWindow
            id carChangeList
            bounds ( x 16, y 60, width 240, height 400 )
            visible true
            anchorNode ( )
            background ( color "#202830FF" )
            cols 2
            rows 5
            margin ( x 6, y 6 )
            gab ( x 4, y 4 )
            zoom ( x 3, y 3 )
        label ( id carTitleLabel, bounds ( x 272, y 450, width 300, height 24 ) )
        card
            id carClassCard
            bounds ( x 590, y 454, width 40, height 16 )
            cardDef ( L1 cardL1, L2 cardL2, L3 cardL3, L4 cardL4, L5 cardL5, F cardF )
        car
            id displayCar
            bounds ( x 272, y 300, width 362, height 146 )
            background ( color "#202830FF" )
            camera ( fov 40, pos ( x 0, y -6, z 1.8 ) )
            rotationSpeed 1.0
            gradDuration 1000
        window
            id specWin
            bounds ( x 272, y 56, width 362, height 240 )
            visible true
            label ( id carMakerLabel, bounds ( x 0, y 218, width 180, height 20 ), font default_small )
            label ( id carLifespanLabel, bounds ( x 180, y 218, width 182, height 20 ), font default_small, align right )
            list
                id carDetailSpecList
                bounds ( x 0, y 0, width 362, height 214 )
                font default_small
                rowHeight 15
                select none
                background ( color "#202830FF" )
                column ( width 50 )
                column ( width 25, align right )
                column ( width 25, align right )
                text ( "${str_spec_heading}", "${str_spec_stock}", "${str_spec_this_car}" )
                text ( "${str_spec_displacement}" )
                text ( "${str_spec_mass}" )
                text ( "${str_spec_width}" )
                text ( "${str_spec_length}" )
                text ( "${str_spec_clearance}" )
                text ( "${str_spec_wheelbase}" )
                text ( "${str_spec_track}" )
                text ( "${str_spec_height}" )
                text ( "&-" )
                text ( "${str_spec_power}" )
                text ( "${str_spec_torque}" )
                text ( "${str_spec_top_speed}" )
                text ( "${str_spec_accel}" )
        button
            id carSpecBtn
            bounds ( x 16, y 16, width 120, height 32 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_car_spec}"
            action ( toggleSpecWin )
        button
            id carInfoBtn
            bounds ( x 146, y 16, width 120, height 32 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_car_info}"
            action ( showCarInfo )
        button
            id changeCarBtn
            bounds ( x 384, y 16, width 120, height 32 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_car_change_ok}"
            action ( changeCar )
        button
            id cancelBtn
            bounds ( x 514, y 16, width 120, height 32 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_cancel}"
            action ( cancelBtn, closeCarChangeWin )
    # One car's details: its figures beside the stock car of its model, its maker, nation,
    # engine life left and description.
    carInfoWindow
        id carInfoWin
        bounds ( x 212, y 124, width 600, height 520 )
        background ( tiledImage ( ref windowFrameSolid ) )
        label ( id carSpecTitleLabel, bounds ( x 16, y 480, width 500, height 28 ), font title )
        card
            id carClassCard
            bounds ( x 544, y 486, width 40, height 16 )
            cardDef ( L1 cardL1, L2 cardL2, L3 cardL3, L4 cardL4, L5 cardL5, F cardF )
        list
            id carDetailSpecList
            bounds ( x 16, y 236, width 330, height 236 )
            font default_small
            rowHeight 16
            select none
            background ( color "#202830FF" )
            column ( width 50 )
            column ( width 25, align right )
            column ( width 25, align right )
            text ( "${str_spec_heading}", "${str_spec_stock}", "${str_spec_this_car}" )
            text ( "${str_spec_displacement}" )
            text ( "${str_spec_mass}" )
            text ( "${str_spec_width}" )
            text ( "${str_spec_length}" )
            text ( "${str_spec_clearance}" )
            text ( "${str_spec_wheelbase}" )
            text ( "${str_spec_track}" )
            text ( "${str_spec_height}" )
            text ( "&-" )
            text ( "${str_spec_power}" )
            text ( "${str_spec_torque}" )
            text ( "${str_spec_top_speed}" )
            text ( "${str_spec_accel}" )
        label ( id carHistoryTitleLabel, bounds ( x 362, y 448, width 222, height 24 ) )
        label ( id carMakerCaption, bounds ( x 362, y 416, width 90, height 20 ), font default_small, text "${str_car_maker}" )
        label ( id carMakerLabel, bounds ( x 456, y 416, width 128, height 20 ), font default_small )
        label ( id carNationCaption, bounds ( x 362, y 392, width 90, height 20 ), font default_small, text "${str_car_nation}" )
        label ( id carNationLabel, bounds ( x 456, y 392, width 128, height 20 ), font default_small )
        label ( id carLifespanCaption, bounds ( x 362, y 368, width 90, height 20 ), font default_small, text "${str_car_lifespan}" )
        label ( id carLifespanLabel, bounds ( x 456, y 368, width 128, height 20 ), font default_small )
        list
            id carDescList
            bounds ( x 16, y 60, width 568, height 164 )
            wrap auto
            select none
            background ( color "#202830FF" )
        button
            id carInfoOkBtn
            bounds ( x 240, y 16, width 120, height 32 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_ok}"
            action ( closeModal )
    # The licence centre: the tests of one licence with the trophy held in each, the chosen
    # test's car, course, description and trophy times; the licences above the next one are shut.
    newLicenseWindow
        id newLicenseWin
        bounds ( x 216, y 8, width 800, height 712 )
        background ( tiledImage ( ref windowFrame ) )
        label ( id licenseWinTitle, bounds ( x 16, y 668, width 768, height 32 ), align center, font title, text "${str_license_centre}" )
        button ( id license1Btn, bounds ( x 16, y 624, width 148, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${license_beginner}", action ( setLicense beginner ) )
        button ( id license2Btn, bounds ( x 172, y 624, width 148, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${license_rookie}", action ( setLicense rookie ) )
        button ( id license3Btn, bounds ( x 328, y 624, width 148, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${license_amateur}", action ( setLicense amateur ) )
        button ( id license4Btn, bounds ( x 484, y 624, width 148, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${license_pro}", action ( setLicense pro ) )
        button ( id license5Btn, bounds ( x 640, y 624, width 144, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${license_master}", action ( setLicense master ) )
        label ( id license1SelectionLabel, bounds ( x 22, y 632, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id license2SelectionLabel, bounds ( x 178, y 632, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id license3SelectionLabel, bounds ( x 334, y 632, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id license4SelectionLabel, bounds ( x 490, y 632, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id license5SelectionLabel, bounds ( x 646, y 632, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        list
            id licenseTestList
            bounds ( x 16, y 64, width 280, height 544 )
            selectedColor "#FFD040FF"
            margin ( x 4, y 2 )
            rowHeight 24
            background ( color "#202830FF" )
            border thinGrayFlat
            column ( type image, width 14, align center, size ( y 70 ) )
            column ( type string, width 86 )
            imageList
                none ( name none, path ( image ( file Interface/check.tex, x 0, y 0, width 16, height 16 ) ) )
                bronze ( name bronze, path ( image ( file Interface/check.tex, x 16, y 0, width 16, height 16, color "#C08040FF" ) ) )
                silver ( name silver, path ( image ( file Interface/check.tex, x 16, y 0, width 16, height 16, color "#D0D0E0FF" ) ) )
                gold ( name gold, path ( image ( file Interface/check.tex, x 16, y 0, width 16, height 16, color "#F0C020FF" ) ) )
            action ( showMission )
        label ( id backgroundImage, bounds ( x 312, y 328, width 472, height 280 ), background ( color "#101418FF" ) )
        car
            id displayCar
            bounds ( x 312, y 328, width 472, height 280 )
            camera ( fov 40, pos ( x 0, y -8, z 2.2 ) )
            rotationSpeed 1.0
            gradDuration 1000
        window
            id licenseDescWin
            bounds ( x 312, y 64, width 472, height 256 )
            visible true
            background ( color "#202830E0" )
            label ( id missionName, bounds ( x 8, y 224, width 456, height 26 ), font title )
            card
                id carEdt
                bounds ( x 8, y 200, width 40, height 16 )
                cardDef ( FF cardFF, FR cardFR, MR cardMR, 4WD card4WD )
            label ( id carName, bounds ( x 56, y 196, width 200, height 22 ) )
            label ( id courseName, bounds ( x 264, y 196, width 200, height 22 ), align right )
            list ( id missionText, bounds ( x 8, y 72, width 456, height 118 ), wrap auto, select none )
            label ( id missionGoldCaption, bounds ( x 8, y 40, width 80, height 22 ), fgColor "#F0C020FF", text "${str_license_gold}" )
            label ( id missionGoldTime, bounds ( x 88, y 40, width 96, height 22 ) )
            label ( id missionSilverCaption, bounds ( x 8, y 14, width 80, height 22 ), fgColor "#D0D0E0FF", text "${str_license_silver}" )
            label ( id missionSilverTime, bounds ( x 88, y 14, width 96, height 22 ) )
            label ( id missionBronzeCaption, bounds ( x 200, y 14, width 80, height 22 ), fgColor "#C08040FF", text "${str_license_bronze}" )
            label ( id missionBronzeTime, bounds ( x 280, y 14, width 96, height 22 ) )
            label ( id numPlayers, bounds ( x 384, y 14, width 80, height 22 ), align right )
        button
            id previewTestBtn
            bounds ( x 312, y 16, width 150, height 36 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_license_demo}"
        button
            id startTestBtn
            bounds ( x 472, y 16, width 150, height 36 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_license_start}"
        button
            id licenseCloseBtn
            bounds ( x 634, y 16, width 150, height 36 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_back}"
            action ( closeModeless newLicenseWin, modeless mainMenu )
        # What a test asks of the player, beside what the player has.
        window
            id missionRequistesWin
            bounds ( x 150, y 250, width 500, height 220 )
            background ( tiledImage ( ref windowFrame ) )
            invisible
            label ( id missionRequistesTitle, bounds ( x 16, y 180, width 468, height 28 ), align center, text "${str_mission_requirements}" )
            label ( id requiredCaption, bounds ( x 136, y 150, width 170, height 22 ), font default_small, text "${str_required}" )
            label ( id currentCaption, bounds ( x 314, y 150, width 170, height 22 ), font default_small, text "${str_current}" )
            label ( id licenseRequiredCaption, bounds ( x 16, y 122, width 116, height 22 ), text "${str_req_license}" )
            label ( id licenseRequiredLabel, bounds ( x 136, y 122, width 170, height 22 ) )
            label ( id licenseCurrentLabel, bounds ( x 314, y 122, width 170, height 22 ) )
            label ( id missionRequiredCaption, bounds ( x 16, y 96, width 116, height 22 ), text "${str_req_mission}" )
            label ( id missionRequiredLabel, bounds ( x 136, y 96, width 170, height 22 ) )
            label ( id missionCurrentLabel, bounds ( x 314, y 96, width 170, height 22 ) )
            label ( id racesRequiredCaption, bounds ( x 16, y 70, width 116, height 22 ), text "${str_req_races}" )
            label ( id racesRequiredLabel, bounds ( x 136, y 70, width 170, height 22 ) )
            label ( id racesCurrentLabel, bounds ( x 314, y 70, width 170, height 22 ) )
            button
                id missionRequistesOkBtn
                bounds ( x 190, y 16, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( closeModal )
    # Guides the player has not read yet: one notice each (the middle one for a single guide).
    guideNoticeWindow
        id guideNoticeWin
        bounds ( x 16, y 160, width 184, height 52 )
        button ( id notice1, bounds ( x 4, y 8, width 56, height 36 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_guide_notice}", action ( clicked ) )
        button ( id notice2, bounds ( x 64, y 8, width 56, height 36 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_guide_notice}", action ( clicked ) )
        button ( id notice3, bounds ( x 124, y 8, width 56, height 36 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_guide_notice}", action ( clicked ) )
    # Whether to go to another player's race room: who asks, the room and, for a locked room,
    # its password.
    followWindow
        id newFollowWin
        bounds ( x 312, y 290, width 400, height 190 )
        background ( tiledImage ( ref windowFrame ) )
        label ( id followTitle, bounds ( x 16, y 152, width 368, height 28 ), align center, font title )
        label ( id followTarget, bounds ( x 16, y 124, width 368, height 24 ), align center )
        label ( id followWhere, bounds ( x 16, y 98, width 368, height 24 ), align center )
        label ( id followKeyLabel, bounds ( x 40, y 64, width 120, height 22 ), text "${str_room_password}" )
        edit
            id followKeyEdit
            bounds ( x 168, y 64, width 160, height 22 )
            background ( color "#202830FF" )
            border sunken
            margin ( x 4, y 0 )
        button
            id followOkayBtn
            bounds ( x 100, y 16, width 90, height 32 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${cmd_okay}"
            action ( follow )
        button
            id followCancelBtn
            bounds ( x 210, y 16, width 90, height 32 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${cmd_cancel}"
            action ( closeModal )

    # --- The shops: the car dealer and the tuning shop, their lists and pickers ---
    # Marks of the list buttons: the lock over an item not for sale yet, the tick over one owned.
    image ( id shopLockMark, file Common/white.tex, color "#40101090" )
    image ( id shopOwnedMark, file Interface/check.tex, x 16, y 0, width 16, height 16 )
    image ( id makerEmpty, file Common/white.tex, color "#FFFFFFFF" )
    image ( id swatchImage, file Common/white.tex )
    image ( id cardL0, file Interface/Icon/cards.tex, x 0, y 0, width 40, height 16 )
    # The part kinds' pictures of the shops and the part chooser, and the staff pictures.
    image ( id chassisPartImg, file Interface/Icon/partTypes.tex, x 0, y 0, width 64, height 64 )
    image ( id seatPartImg, file Interface/Icon/partTypes.tex, x 192, y 0, width 64, height 64 )
    image ( id steeringPartImg, file Interface/Icon/partTypes.tex, x 256, y 0, width 64, height 64 )
    image ( id clutchPartImg, file Interface/Icon/partTypes.tex, x 384, y 0, width 64, height 64 )
    image ( id gaugePartImg, file Interface/Icon/partTypes.tex, x 0, y 64, width 64, height 64 )
    image ( id mufflerPartImg, file Interface/Icon/partTypes.tex, x 64, y 64, width 64, height 64 )
    image ( id suspensionPartImg, file Interface/Icon/partTypes.tex, x 128, y 64, width 64, height 64 )
    image ( id antiRollPartImg, file Interface/Icon/partTypes.tex, x 192, y 64, width 64, height 64 )
    image ( id apronBackPartImg, file Interface/Icon/partTypes.tex, x 256, y 64, width 64, height 64 )
    image ( id apronFrontPartImg, file Interface/Icon/partTypes.tex, x 320, y 64, width 64, height 64 )
    image ( id bonnetPartImg, file Interface/Icon/partTypes.tex, x 384, y 64, width 64, height 64 )
    image ( id headlightPartImg, file Interface/Icon/partTypes.tex, x 448, y 64, width 64, height 64 )
    image ( id taillightPartImg, file Interface/Icon/partTypes.tex, x 0, y 128, width 64, height 64 )
    image ( id mirrorPartImg, file Interface/Icon/partTypes.tex, x 64, y 128, width 64, height 64 )
    image ( id skirtPartImg, file Interface/Icon/partTypes.tex, x 128, y 128, width 64, height 64 )
    image ( id wingPartImg, file Interface/Icon/partTypes.tex, x 192, y 128, width 64, height 64 )
    image ( id canardPartImg, file Interface/Icon/partTypes.tex, x 256, y 128, width 64, height 64 )
    image ( id forcedInductionPartImg, file Interface/Icon/partTypes.tex, x 384, y 128, width 64, height 64 )
    image ( id revLimiterPartImg, file Interface/Icon/partTypes.tex, x 448, y 128, width 64, height 64 )
    image ( id exhaustPartImg, file Interface/Icon/partTypes.tex, x 0, y 192, width 64, height 64 )
    image ( id intakePartImg, file Interface/Icon/partTypes.tex, x 64, y 192, width 64, height 64 )
    image ( id oilPartImg, file Interface/Icon/partTypes.tex, x 192, y 192, width 64, height 64 )
    image ( id chipPartImg, file Interface/Icon/partTypes.tex, x 256, y 192, width 64, height 64 )
    image ( id flywheelPartImg, file Interface/Icon/partTypes.tex, x 320, y 192, width 64, height 64 )
    image ( id lsdPartImg, file Interface/Icon/partTypes.tex, x 384, y 192, width 64, height 64 )
    image ( id hornPartImg, file Interface/Icon/partTypes.tex, x 448, y 192, width 64, height 64 )
    image ( id roofRackPartImg, file Interface/Icon/partTypes.tex, x 0, y 256, width 64, height 64 )
    image ( id roomMirrorPartImg, file Interface/Icon/partTypes.tex, x 64, y 256, width 64, height 64 )
    image ( id dashboardPartImg, file Interface/Icon/partTypes.tex, x 128, y 256, width 64, height 64 )
    image ( id driverPartImg, file Interface/Icon/partTypes.tex, x 192, y 256, width 64, height 64 )
    image ( id rocketPartImg, file Interface/Icon/partTypes.tex, x 256, y 256, width 64, height 64 )
    image ( id decalPartImg, file Interface/Icon/partTypes.tex, x 320, y 256, width 64, height 64 )
    image ( id ecuPartImg, file Interface/Icon/partTypes.tex, x 384, y 256, width 64, height 64 )
    image ( id compoundPartImg, file Interface/Icon/partTypes.tex, x 448, y 256, width 64, height 64 )
    image ( id reinforcementPartImg, file Interface/Icon/partTypes.tex, x 0, y 320, width 64, height 64 )
    image ( id rollCagePartImg, file Interface/Icon/partTypes.tex, x 64, y 320, width 64, height 64 )
    image ( id springPartImg, file Interface/Icon/partTypes.tex, x 128, y 320, width 64, height 64 )
    image ( id wheelPartImg, file Interface/Icon/partTypes.tex, x 192, y 320, width 64, height 64 )
    image ( id toyPartImg, file Interface/Icon/partTypes.tex, x 256, y 320, width 64, height 64 )
    image ( id driverStaffImg1, file Interface/Icon/partTypes.tex, x 320, y 320, width 64, height 64 )
    image ( id raceQueenStaffImg1, file Interface/Icon/partTypes.tex, x 384, y 320, width 64, height 64 )
    image ( id engineerStaffImg1, file Interface/Icon/partTypes.tex, x 448, y 320, width 64, height 64 )
    image ( id removeDecalImage, file Common/white.tex, color "#802020FF" )
    # The number decal's digits: the image texts' figures in yellow.
    image ( id bigYellow0, file Interface/digits.tex, x 0, y 4, width 16, height 24, color "#FFD020FF" )
    image ( id bigYellow1, file Interface/digits.tex, x 16, y 4, width 16, height 24, color "#FFD020FF" )
    image ( id bigYellow2, file Interface/digits.tex, x 32, y 4, width 16, height 24, color "#FFD020FF" )
    image ( id bigYellow3, file Interface/digits.tex, x 48, y 4, width 16, height 24, color "#FFD020FF" )
    image ( id bigYellow4, file Interface/digits.tex, x 64, y 4, width 16, height 24, color "#FFD020FF" )
    image ( id bigYellow5, file Interface/digits.tex, x 80, y 4, width 16, height 24, color "#FFD020FF" )
    image ( id bigYellow6, file Interface/digits.tex, x 96, y 4, width 16, height 24, color "#FFD020FF" )
    image ( id bigYellow7, file Interface/digits.tex, x 112, y 4, width 16, height 24, color "#FFD020FF" )
    image ( id bigYellow8, file Interface/digits.tex, x 128, y 4, width 16, height 24, color "#FFD020FF" )
    image ( id bigYellow9, file Interface/digits.tex, x 144, y 4, width 16, height 24, color "#FFD020FF" )
    # The car dealer ("newCarShopWin"): the makers on the left, the maker's cars below the stage,
    # the chosen car's figures and price on the right, the paint and gift dialogs.
    newCarShopWindow
        id newCarShopWin
        bounds ( x 216, y 8, width 800, height 712 )
        background ( color "#10141CC0" )
        previewBounds ( x 176, y 232, width 616, height 472 )
        paintBtnWrap 20
        paintBtnRowGab 10
        label ( id carShopTitle, bounds ( x 8, y 684, width 160, height 20 ), align center, text "${str_car_shop}" )
        makerList
            id makerList
            bounds ( x 8, y 232, width 160, height 444 )
            background ( color "#202830FF" )
            type maker
            displayButton 9
            speed 100
            buttonGab ( width 10, height 4 )
            dimmer ( unselect 0.3, dummy 0.05 )
            emptyImage ( image ( ref makerEmpty ) )
            anchorNode ( )
        newCarListWindow
            id carListWindow
            bounds ( x 8, y 8, width 360, height 216 )
            background ( tiledImage ( ref windowFrame ) )
            rows 2
            cols 3
            moveCols 1
            margin ( x 8, y 8 )
            listBounds ( x 24, y 8, width 312, height 200 )
            lockedImage ( image ( ref shopLockMark ) )
            anchorNode ( )
            button ( id prev, bounds ( x 2, y 96, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
            button ( id next, bounds ( x 338, y 96, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
        window
            id carDescWin
            bounds ( x 376, y 8, width 416, height 216 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id carTitleLabel, bounds ( x 56, y 184, width 190, height 24 ) )
            button ( id carInfoBtn, bounds ( x 250, y 182, width 100, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_car_info}", action ( openCarInfoWin ) )
            card
                id carEdt
                bounds ( x 8, y 188, width 40, height 16 )
                cardDef ( FF cardFF, FR cardFR, MR cardMR, 4WD card4WD )
            label ( id carPowerLabel, bounds ( x 16, y 156, width 60, height 24 ), align right )
            label ( id carShopHpLabel, bounds ( x 80, y 156, width 30, height 24 ), text "HP" )
            label ( id carMassLabel, bounds ( x 120, y 156, width 60, height 24 ), align right )
            label ( id carShopKgLabel, bounds ( x 184, y 156, width 30, height 24 ), text "Kg" )
            label ( id carShopSpeedCaption, bounds ( x 16, y 128, width 100, height 20 ), text "${str_top_speed}" )
            gauge2
                id carSpeedGauge
                bounds ( x 120, y 130, width 280, height 16 )
                background ( color "#101010FF" )
                minValue 0
                maxValue 400
                overColor "#8080FFFF"
                underColor "#FF8080FF"
                blinkColor "#FFFFFFFF"
            label ( id carShopAccelCaption, bounds ( x 16, y 104, width 100, height 20 ), text "${str_acceleration}" )
            gauge2
                id carAccelGauge
                bounds ( x 120, y 106, width 280, height 16 )
                background ( color "#101010FF" )
                minValue -20
                maxValue 0
                overColor "#8080FFFF"
                underColor "#FF8080FF"
                blinkColor "#FFFFFFFF"
            label ( id carShopGripCaption, bounds ( x 16, y 80, width 100, height 20 ), text "${str_grip}" )
            gauge2
                id carFrictionGauge
                bounds ( x 120, y 82, width 280, height 16 )
                background ( color "#101010FF" )
                minValue 0
                maxValue 100
                overColor "#8080FFFF"
                underColor "#FF8080FF"
                blinkColor "#FFFFFFFF"
            label ( id carPriceMoneyImageLabel, bounds ( x 16, y 52, width 20, height 20 ), image ( ref moneyIcon ) )
            label ( id carPriceMoneyLabel, bounds ( x 40, y 52, width 120, height 20 ), fgColor "#FFE080FF" )
            label ( id carPriceCashImageLabel, bounds ( x 176, y 52, width 20, height 20 ), image ( ref cashIcon ) )
            label ( id carPriceCashLabel, bounds ( x 200, y 52, width 120, height 20 ), fgColor "#80FF80FF" )
            button
                id tryCarBtn
                bounds ( x 16, y 12, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_test_drive}"
                action ( testDrive )
            button
                id buyCarBtn
                bounds ( x 148, y 12, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_buy}"
                action ( startOpenPaintWin )
            button
                id giftCarBtn
                bounds ( x 280, y 12, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_gift}"
                action ( startOpenPaintWin, confirmGift )
        card
            id carClassCard
            bounds ( x 736, y 196, width 40, height 16 )
            cardDef ( L0 cardL0, L1 cardL1, L2 cardL2, L3 cardL3, L4 cardL4, L5 cardL5, F cardF )
        window
            id paintWin
            bounds ( x 376, y 232, width 416, height 104 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id paintWinTitle, bounds ( x 16, y 40, width 384, height 20 ), align center, text "${str_choose_paint}" )
            button ( id paint0Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint1Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint2Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint3Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint4Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint5Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint6Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint7Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint8Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint9Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint10Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint11Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint12Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint13Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint14Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint15Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint16Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint17Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint18Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint19Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint20Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint21Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint22Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint23Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint24Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint25Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint26Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint27Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint28Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint29Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint30Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint31Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint32Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint33Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint34Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint35Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint36Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint37Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint38Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button ( id paint39Btn, bounds ( x 8, y 68, width 18, height 24 ), border raised, invisible, action ( paint ), composite ( image ( ref swatchImage ) ) )
            button
                id paintWinBuyBtn
                bounds ( x 100, y 8, width 100, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( paintWinBuy )
            button
                id paintWinCancelBtn
                bounds ( x 216, y 8, width 100, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_cancel}"
                action ( paintWinCancel )
        window
            id giftWin
            bounds ( x 200, y 300, width 400, height 140 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id giftWinTitle, bounds ( x 16, y 100, width 368, height 24 ), align center, text "${str_gift_receiver}" )
            edit ( id nameEdit, bounds ( x 60, y 64, width 280, height 24 ), margin ( x 4, y 0 ), background ( color "#0A1018FF" ), border thinGrayFlat )
            button
                id giftOkayBtn
                bounds ( x 100, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_gift}"
                action ( gift )
            button
                id giftCancelBtn
                bounds ( x 210, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_cancel}"
                action ( closeModal )
    # The tuning shop ("newPartShopWin"): the category tabs over the car on the stage, the lists of
    # the category below on the left, the chosen part's details and price on the right.
    newPartShopWindow
        id newPartShopWin
        bounds ( x 216, y 8, width 800, height 712 )
        background ( color "#10141CC0" )
        previewBounds ( x 8, y 232, width 784, height 440 )
        button ( id dressUpPartBtn, bounds ( x 8, y 680, width 128, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_category_dressUp}", action ( category ) )
        button ( id dressUpPartSelBtn, bounds ( x 8, y 680, width 128, height 26 ), buttonDef ( normal btnO, over btnO, pushed btnP ), fgColor "#FFE080FF", invisible, text "${str_category_dressUp}", action ( category ) )
        button ( id enginePartBtn, bounds ( x 140, y 680, width 128, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_category_engine}", action ( category ) )
        button ( id enginePartSelBtn, bounds ( x 140, y 680, width 128, height 26 ), buttonDef ( normal btnO, over btnO, pushed btnP ), fgColor "#FFE080FF", invisible, text "${str_category_engine}", action ( category ) )
        button ( id drivelinePartBtn, bounds ( x 272, y 680, width 128, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_category_driveline}", action ( category ) )
        button ( id drivelinePartSelBtn, bounds ( x 272, y 680, width 128, height 26 ), buttonDef ( normal btnO, over btnO, pushed btnP ), fgColor "#FFE080FF", invisible, text "${str_category_driveline}", action ( category ) )
        button ( id wheelPartBtn, bounds ( x 404, y 680, width 128, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_category_wheel}", action ( category ) )
        button ( id wheelPartSelBtn, bounds ( x 404, y 680, width 128, height 26 ), buttonDef ( normal btnO, over btnO, pushed btnP ), fgColor "#FFE080FF", invisible, text "${str_category_wheel}", action ( category ) )
        button ( id decalPartBtn, bounds ( x 536, y 680, width 128, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_category_decal}", action ( category ) )
        button ( id decalPartSelBtn, bounds ( x 536, y 680, width 128, height 26 ), buttonDef ( normal btnO, over btnO, pushed btnP ), fgColor "#FFE080FF", invisible, text "${str_category_decal}", action ( category ) )
        button ( id etcPartBtn, bounds ( x 668, y 680, width 128, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_category_etc}", action ( category ) )
        button ( id etcPartSelBtn, bounds ( x 668, y 680, width 128, height 26 ), buttonDef ( normal btnO, over btnO, pushed btnP ), fgColor "#FFE080FF", invisible, text "${str_category_etc}", action ( category ) )
        button ( id consumablesBtn, bounds ( x 664, y 640, width 128, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_consumables}", action ( modal consumptionItemWin ) )
        window
            id dressUpPartWin
            bounds ( x 8, y 192, width 380, height 32 )
            button ( id apronFrontTypeBtn, bounds ( x 4, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_apronFront}", action ( partType apronFront ) )
            button ( id bonnetTypeBtn, bounds ( x 80, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_bonnet}", action ( partType bonnet ) )
            button ( id mufflerTypeBtn, bounds ( x 156, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_muffler}", action ( partType muffler ) )
            button ( id paintTypeBtn, bounds ( x 232, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_paint}", action ( partType paint ) )
            button ( id tireTypeBtn, bounds ( x 308, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_tire}", action ( partType tire ) )
        window
            id enginePartWin
            bounds ( x 8, y 192, width 380, height 32 )
            button ( id engineTypeBtn, bounds ( x 4, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_engine}", action ( partType engine ) )
            button ( id forcedInductionTypeBtn, bounds ( x 80, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_forcedInduction}", action ( partType forcedInduction ) )
            button ( id exhaustTypeBtn, bounds ( x 156, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_exhaust}", action ( partType exhaust ) )
            button ( id chipTypeBtn, bounds ( x 232, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_chip}", action ( partType chip ) )
        window
            id drivelinePartWin
            bounds ( x 8, y 192, width 380, height 32 )
            button ( id antiRollTypeBtn, bounds ( x 4, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_antiRoll}", action ( partType antiRoll ) )
            button ( id transmissionTypeBtn, bounds ( x 80, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_transmission}", action ( partType transmission ) )
            button ( id brakeTypeBtn, bounds ( x 156, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_brake}", action ( partType brake ) )
            button ( id suspensionTypeBtn, bounds ( x 232, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_suspension}", action ( partType suspension ) )
            button ( id wheelTypeBtn, bounds ( x 308, y 4, width 72, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_wheel}", action ( partType wheel ) )
        window
            id etcPartWin
            bounds ( x 8, y 192, width 380, height 32 )
            button ( id dashboardTypeBtn, bounds ( x 4, y 4, width 50, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_dashboard}", action ( partType dashboard ) )
            button ( id hornTypeBtn, bounds ( x 57, y 4, width 50, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_horn}", action ( partType horn ) )
            button ( id roomMirrorTypeBtn, bounds ( x 110, y 4, width 50, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_roomMirror}", action ( partType roomMirror ) )
            button ( id rocketTypeBtn, bounds ( x 163, y 4, width 50, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_rocket}", action ( partType rocket ) )
            button ( id toyTypeBtn, bounds ( x 216, y 4, width 50, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_toy}", action ( partType toy ) )
            button ( id ecuTypeBtn, bounds ( x 269, y 4, width 50, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_ecu}", action ( partType ecu ) )
            button ( id compoundTypeBtn, bounds ( x 322, y 4, width 50, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_parttab_compound}", action ( partType compound ) )
        newPartListWindow
            id newPartListWin
            bounds ( x 8, y 8, width 380, height 180 )
            background ( tiledImage ( ref windowFrame ) )
            rows 2
            cols 4
            margin ( x 6, y 6 )
            listBounds ( x 24, y 4, width 332, height 172 )
            lockedImage ( image ( ref shopLockMark ) )
            front ( image ( ref shopOwnedMark ) )
            anchorNode ( )
            button ( id prev, bounds ( x 2, y 78, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
            button ( id next, bounds ( x 358, y 78, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
            label ( id emptyLabel, bounds ( x 24, y 70, width 332, height 40 ), align center, font default_small, fgColor "#A8B4C8FF", text "${str_shop_nothing_fits}", invisible )
        newPartListWindow
            id newEngineListWin
            bounds ( x 8, y 8, width 380, height 180 )
            background ( tiledImage ( ref windowFrame ) )
            rows 2
            cols 4
            margin ( x 6, y 6 )
            listBounds ( x 24, y 4, width 332, height 172 )
            lockedImage ( image ( ref shopLockMark ) )
            front ( image ( ref shopOwnedMark ) )
            anchorNode ( )
            button ( id prev, bounds ( x 2, y 78, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
            button ( id next, bounds ( x 358, y 78, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
            label ( id emptyLabel, bounds ( x 24, y 70, width 332, height 40 ), align center, font default_small, fgColor "#A8B4C8FF", text "${str_shop_nothing_fits}", invisible )
        newPartListWindow
            id newHangingToyListWin
            bounds ( x 8, y 8, width 380, height 180 )
            background ( tiledImage ( ref windowFrame ) )
            rows 2
            cols 4
            margin ( x 6, y 6 )
            listBounds ( x 24, y 4, width 332, height 172 )
            lockedImage ( image ( ref shopLockMark ) )
            front ( image ( ref shopOwnedMark ) )
            anchorNode ( )
            button ( id prev, bounds ( x 2, y 78, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
            button ( id next, bounds ( x 358, y 78, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
        newPaintListWindow
            id newPaintListWin
            bounds ( x 8, y 8, width 380, height 180 )
            background ( tiledImage ( ref windowFrame ) )
            rows 2
            cols 4
            margin ( x 6, y 6 )
            listBounds ( x 24, y 4, width 332, height 172 )
            lockedImage ( image ( ref shopLockMark ) )
            front ( image ( ref shopOwnedMark ) )
            paint ( composite ( image ( ref swatchImage ) ) )
            anchorNode ( )
            button ( id prev, bounds ( x 2, y 78, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
            button ( id next, bounds ( x 358, y 78, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
        window
            id wheelPartWin
            bounds ( x 8, y 8, width 380, height 216 )
            makerList
                id wheelList
                bounds ( x 0, y 0, width 96, height 216 )
                background ( color "#202830FF" )
                type wheel
                displayButton 5
                emptyImage ( image ( ref makerEmpty ) )
                anchorNode ( )
            newWheelListWindow
                id newWheelListWin
                visible
                bounds ( x 100, y 0, width 280, height 216 )
                background ( tiledImage ( ref windowFrame ) )
                rows 2
                cols 3
                listBounds ( x 24, y 4, width 232, height 208 )
                lockedImage ( image ( ref shopLockMark ) )
                front ( image ( ref shopOwnedMark ) )
                anchorNode ( )
                button ( id prev, bounds ( x 2, y 96, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
                button ( id next, bounds ( x 258, y 96, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
        window
            id decalPartWin
            bounds ( x 8, y 8, width 380, height 216 )
            label ( id perPageLabel, bounds ( x 280, y 0, width 96, height 18 ), align right, font default_small, fgColor "#A0B0C0FF" )
            tabbedWindow
                id decalTabbedWin
                visible
                bounds ( x 0, y 20, width 380, height 196 )
                bgColor "#8C98A6FF"
                tabStyle
                    position topMost
                    size ( width 96, height 22 )
                    startMargin 4
                    margin 2
                    extend ( left 0, right 0, bottom 1, top 1 )
                    active ( color "#3A5A7AFF" )
                    normal ( color "#1C2A3AFF" )
                    tab ( id stripTab, windowId stripDecalPage, text "${str_decal_strip}" )
                    tab ( id squareTab, windowId squareDecalPage, text "${str_decal_square}" )
                    tab ( id numberTab, windowId numberDecalPage, text "${str_decal_number}" )
                window
                    id stripDecalPage
                    bounds ( x 0, y 0, width 380, height 164 )
                    newDecalListWindow
                        id newStripDecalListWin
                        visible
                        bounds ( x 0, y 0, width 380, height 164 )
                        rows 2
                        cols 4
                        listBounds ( x 24, y 0, width 332, height 164 )
                        lockedImage ( image ( ref shopLockMark ) )
                        anchorNode ( )
                        button ( id prev, bounds ( x 2, y 70, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
                        button ( id next, bounds ( x 358, y 70, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
                window
                    id squareDecalPage
                    bounds ( x 0, y 0, width 380, height 164 )
                    newDecalListWindow
                        id newSquareDecalListWin
                        visible
                        bounds ( x 0, y 0, width 380, height 164 )
                        rows 2
                        cols 4
                        listBounds ( x 24, y 0, width 332, height 164 )
                        lockedImage ( image ( ref shopLockMark ) )
                        anchorNode ( )
                        button ( id prev, bounds ( x 2, y 70, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
                        button ( id next, bounds ( x 358, y 70, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
                window
                    id numberDecalPage
                    bounds ( x 0, y 0, width 380, height 164 )
                    numberDecal
                        id hundredDigit
                        visible
                        bounds ( x 20, y 8, width 56, height 150 )
                        button ( id upBtn, bounds ( x 8, y 118, width 40, height 28 ), image ( file Interface/uparrow.tex ), invisible )
                        button ( id numberBtn, bounds ( x 8, y 38, width 40, height 76 ), background ( image ( ref bigYellow0 ) ), action ( show hundred ) )
                        button ( id downBtn, bounds ( x 8, y 6, width 40, height 28 ), image ( file Interface/downarrow.tex ), invisible )
                    numberDecal
                        id tenDigit
                        visible
                        bounds ( x 80, y 8, width 56, height 150 )
                        button ( id upBtn, bounds ( x 8, y 118, width 40, height 28 ), image ( file Interface/uparrow.tex ), invisible )
                        button ( id numberBtn, bounds ( x 8, y 38, width 40, height 76 ), background ( image ( ref bigYellow0 ) ), action ( show ten ) )
                        button ( id downBtn, bounds ( x 8, y 6, width 40, height 28 ), image ( file Interface/downarrow.tex ), invisible )
                    numberDecal
                        id oneDigit
                        visible
                        bounds ( x 140, y 8, width 56, height 150 )
                        button ( id upBtn, bounds ( x 8, y 118, width 40, height 28 ), image ( file Interface/uparrow.tex ), invisible )
                        button ( id numberBtn, bounds ( x 8, y 38, width 40, height 76 ), background ( image ( ref bigYellow0 ) ), action ( show one ) )
                        button ( id downBtn, bounds ( x 8, y 6, width 40, height 28 ), image ( file Interface/downarrow.tex ), invisible )
                    label ( id numberDecalLabel, bounds ( x 230, y 30, width 120, height 100 ) )
        window
            id partDescWin
            bounds ( x 396, y 8, width 396, height 216 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id partIconLabel, bounds ( x 8, y 180, width 28, height 28 ) )
            label ( id wheelIconLabel, bounds ( x 8, y 180, width 28, height 28 ), invisible )
            label ( id partTitleLabel, bounds ( x 44, y 184, width 344, height 24 ) )
            label ( id carPowerLabel, bounds ( x 16, y 152, width 60, height 24 ), align right )
            label ( id hpLabel, bounds ( x 80, y 152, width 30, height 24 ), text "HP" )
            label ( id carMassLabel, bounds ( x 120, y 152, width 60, height 24 ), align right )
            label ( id kgLabel, bounds ( x 184, y 152, width 30, height 24 ), text "Kg" )
            label ( id descPartLabel, bounds ( x 16, y 152, width 370, height 24 ), invisible )
            window
                id detailPartWin
                bounds ( x 8, y 84, width 380, height 64 )
                list ( id detailDesc, bounds ( x 4, y 4, width 372, height 56 ), font default_small, wrap auto, select none )
            window
                id roomMirrorPreviewWin
                bounds ( x 8, y 84, width 380, height 64 )
                invisible
                roomMirrorPreview ( id roomMirrorPreview, bounds ( x 90, y 2, width 200, height 60 ) )
            window
                id dashboardPreviewWin
                bounds ( x 8, y 52, width 380, height 96 )
                invisible
                dashboardPreview ( id dashboardPreview, bounds ( x 60, y 2, width 260, height 92 ), font default_small )
            window
                id warnClassChangeWin
                bounds ( x 8, y 52, width 380, height 28 )
                invisible
                label ( id warnClassChangeLabel, bounds ( x 4, y 4, width 372, height 20 ), fgColor "#FFC040FF" )
            label ( id partPriceMoneyImageLabel, bounds ( x 16, y 16, width 20, height 20 ), image ( ref moneyIcon ) )
            label ( id partPriceMoneyLabel, bounds ( x 40, y 16, width 120, height 20 ), fgColor "#FFE080FF" )
            label ( id partPriceCashImageLabel, bounds ( x 16, y 16, width 20, height 20 ), image ( ref cashIcon ), invisible )
            label ( id partPriceCashLabel, bounds ( x 40, y 16, width 120, height 20 ), fgColor "#80FF80FF", invisible )
            button
                id confirmBuyPartBtn
                bounds ( x 264, y 10, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_buy}"
                action ( confirmBuyPart )
        window
            id confirmBuyWin
            bounds ( x 200, y 300, width 400, height 150 )
            background ( tiledImage ( ref windowFrame ) )
            action ( updateBuyWidgets )
            label ( id confirmMsgLabel, bounds ( x 16, y 100, width 368, height 40 ), align center )
            label ( id moneyImageLabel, bounds ( x 120, y 64, width 20, height 20 ), image ( ref moneyIcon ) )
            label ( id cashImageLabel, bounds ( x 120, y 64, width 20, height 20 ), image ( ref cashIcon ) )
            label ( id confirmMoneyLabel, bounds ( x 146, y 64, width 140, height 20 ), fgColor "#FFE080FF" )
            button
                id confirmOkayBtn
                bounds ( x 100, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
            button
                id confirmBuyCancelBtn
                bounds ( x 210, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_cancel}"
                action ( closeModal )
    # The staff agency and the staff details (shown by the agency and the garage window): the
    # staff on offer by type, the chosen one's name, skills and price, the hire dialog.
    image ( id raceQueenStaffImg, file Interface/Icon/partTypes.tex, x 384, y 320, width 64, height 64 )
    image ( id driverStaffImg, file Interface/Icon/partTypes.tex, x 320, y 320, width 64, height 64 )
    image ( id engineerStaffImg, file Interface/Icon/partTypes.tex, x 448, y 320, width 64, height 64 )
    driverWindow
        id staffInfoWin
        bounds ( x 200, y 160, width 400, height 380 )
        background ( tiledImage ( ref windowFrame ) )
        normalColor "#FFFFFFFF"
        baseColor "#80C0FFFF"
        meritColor "#FFC040FF"
        label ( id driverName, bounds ( x 16, y 340, width 368, height 28 ), align center )
        tabbedWindow
            id driverInfoTab
            visible
            bounds ( x 12, y 56, width 376, height 276 )
            bgColor "#8C98A6FF"
            tabStyle
                position topMost
                size ( width 120, height 24 )
                startMargin 4
                margin 3
                extend ( left 0, right 0, bottom 1, top 1 )
                active ( color "#3A5A7AFF" )
                normal ( color "#1C2A3AFF" )
                tab ( id driverProfileTab, windowId driverProfilePage, text "${str_staff_profile}" )
                tab ( id driverFiguresTab, windowId driverFiguresPage, text "${str_staff_figures}" )
            window
                id driverProfilePage
                background ( color "#16222EFF" )
                label ( id driverName2, bounds ( x 8, y 216, width 356, height 24 ) )
                list ( id driverDesc, bounds ( x 8, y 8, width 356, height 200 ), wrap 1 )
            window
                id driverFiguresPage
                background ( color "#16222EFF" )
                label ( bounds ( x 8, y 222, width 90, height 18 ), font default_small, text "${str_staff_price}" )
                label ( id driverPrice, bounds ( x 100, y 222, width 80, height 18 ), font default_small )
                label ( bounds ( x 8, y 202, width 90, height 18 ), font default_small, text "${str_staff_age}" )
                label ( id driverAge, bounds ( x 100, y 202, width 80, height 18 ), font default_small )
                label ( bounds ( x 8, y 182, width 90, height 18 ), font default_small, text "${str_staff_country}" )
                label ( id driverCountry, bounds ( x 100, y 182, width 80, height 18 ), font default_small )
                label ( bounds ( x 8, y 162, width 90, height 18 ), font default_small, text "${str_staff_height}" )
                label ( id driverHeight, bounds ( x 100, y 162, width 80, height 18 ), font default_small )
                label ( bounds ( x 8, y 142, width 90, height 18 ), font default_small, text "${str_staff_weight}" )
                label ( id driverWeight, bounds ( x 100, y 142, width 80, height 18 ), font default_small )
                label ( bounds ( x 8, y 122, width 90, height 18 ), font default_small, text "${str_staff_level}" )
                label ( id driverLevel, bounds ( x 100, y 122, width 80, height 18 ), font default_small )
                label ( bounds ( x 8, y 102, width 90, height 18 ), font default_small, text "${str_staff_exp}" )
                label ( id driverExp, bounds ( x 100, y 102, width 80, height 18 ), font default_small )
                label ( bounds ( x 190, y 222, width 100, height 18 ), font default_small, text "${str_strength}" )
                label ( id driverStrength, bounds ( x 300, y 222, width 60, height 18 ), font default_small )
                label ( bounds ( x 190, y 202, width 100, height 18 ), font default_small, text "${str_stamina}" )
                label ( id driverStamina, bounds ( x 300, y 202, width 60, height 18 ), font default_small )
                label ( bounds ( x 190, y 182, width 100, height 18 ), font default_small, text "${str_condition}" )
                label ( id driverCondition, bounds ( x 300, y 182, width 60, height 18 ), font default_small )
                label ( bounds ( x 190, y 162, width 100, height 18 ), font default_small, text "${str_concentration}" )
                label ( id driverConcentration, bounds ( x 300, y 162, width 60, height 18 ), font default_small )
                label ( bounds ( x 190, y 142, width 100, height 18 ), font default_small, text "${str_spirit}" )
                label ( id driverSpirit, bounds ( x 300, y 142, width 60, height 18 ), font default_small )
                label ( bounds ( x 190, y 122, width 100, height 18 ), font default_small, text "${str_intelligence}" )
                label ( id driverIntelligence, bounds ( x 300, y 122, width 60, height 18 ), font default_small )
                label ( bounds ( x 190, y 102, width 100, height 18 ), font default_small, text "${str_attraction}" )
                label ( id driverAttraction, bounds ( x 300, y 102, width 60, height 18 ), font default_small )
        button
            id staffInfoCloseBtn
            bounds ( x 150, y 14, width 100, height 30 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_ok}"
            action ( closeModal )
    newAgencyShopWindow
        id newAgencyShopWin
        bounds ( x 216, y 8, width 800, height 712 )
        background ( color "#10141CC0" )
        previewBounds ( x 248, y 232, width 544, height 472 )
        label ( id agencyTitle, bounds ( x 8, y 680, width 232, height 24 ), align center, text "${str_agency}" )
        agencyListWindow
            id agencyListWin
            visible
            bounds ( x 8, y 60, width 232, height 612 )
            # The staff rows are the keyboard's stops, top to bottom.
            anchorNode ( )
            background ( color "#202830F0" )
            installedColor "#808080FF"
            label ( id typeBgLabel, bounds ( x 0, y 580, width 232, height 28 ), background ( color "#3A5A7AFF" ) )
            label ( id typeImgLabel, bounds ( x 4, y 580, width 22, height 22 ) )
            label ( id typeTxtLabel, bounds ( x 32, y 580, width 196, height 28 ) )
            label ( id noContentLabel, bounds ( x 12, y 548, width 216, height 24 ), font default_small, text "${str_no_staff}" )
            label ( id contentSymbolLabel, bounds ( x 8, y 524, width 12, height 12 ), background ( color "#60C060FF" ) )
            label ( id ownedSymbolLabel, bounds ( x 8, y 524, width 12, height 12 ), background ( color "#E0C040FF" ) )
            button
                id contentButton
                bounds ( x 26, y 518, width 196, height 24 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
        window
            id staffDescWin
            bounds ( x 248, y 8, width 544, height 216 )
            background ( color "#202830F0" )
            label ( id staffNameLabel, bounds ( x 12, y 176, width 360, height 28 ) )
            label ( id staffStatLabel, bounds ( x 12, y 110, width 520, height 56 ), font default_small )
            label ( id staffPriceMoneyImageLabel, bounds ( x 12, y 76, width 20, height 20 ), background ( image ( ref moneyIcon ) ) )
            label ( id staffPriceMoneyLabel, bounds ( x 36, y 76, width 120, height 20 ) )
            label ( id staffPriceCashImageLabel, bounds ( x 170, y 76, width 20, height 20 ), background ( image ( ref cashIcon ) ) )
            label ( id staffPriceCashLabel, bounds ( x 194, y 76, width 120, height 20 ) )
            button
                id staffInfoBtn
                bounds ( x 12, y 12, width 130, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_staff_info}"
                action ( openStaffInfoWin )
            button
                id hireStaffBtn
                bounds ( x 154, y 12, width 130, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_hire}"
                action ( hireStaff )
        button
            id agencyBackBtn
            bounds ( x 58, y 16, width 130, height 32 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_main_menu}"
            action ( closeModeless newAgencyShopWin )
        driverWindow ( inst staffInfoWin )
        window
            id confirmHireStaffWin
            bounds ( x 200, y 280, width 400, height 180 )
            background ( tiledImage ( ref windowFrame ) )
            label ( id agencyTypeLabel, bounds ( x 16, y 136, width 368, height 28 ), align center )
            label ( bounds ( x 16, y 100, width 110, height 22 ), text "${str_staff_name}" )
            edit
                id needNameEdit
                bounds ( x 130, y 100, width 250, height 22 )
                background ( color "#202830FF" )
                border sunken
                margin ( x 4, y 0 )
            label ( id periodLabel, bounds ( x 16, y 64, width 368, height 24 ), align center )
            button
                id confirmHireOkBtn
                bounds ( x 100, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_ok}"
                action ( doHireStaff )
            button
                id confirmHireCancelBtn
                bounds ( x 210, y 16, width 90, height 28 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_cancel}"
                action ( closeModal )
    # A player's profile: the counts, the finishes and the rates.
    userProfileWindow
        id userProfileWin
        bounds ( x 262, y 150, width 500, height 430 )
        background ( tiledImage ( ref windowFrame ) )
        label ( id profileTitle, bounds ( x 16, y 392, width 468, height 24 ), align center, text "${str_profile_title}" )
        label ( id nickname, bounds ( x 16, y 362, width 468, height 26 ), align center )
        label ( bounds ( x 16, y 330, width 200, height 22 ), font default_small, text "${str_profile_license}" )
        label ( id license, bounds ( x 220, y 330, width 256, height 22 ), font default_small )
        label ( bounds ( x 16, y 304, width 200, height 22 ), font default_small, text "${str_profile_driver}" )
        label ( id driverName, bounds ( x 220, y 304, width 256, height 22 ), font default_small )
        label ( bounds ( x 16, y 278, width 200, height 22 ), font default_small, text "${str_profile_cars}" )
        label ( id totalOwnedCars, bounds ( x 220, y 278, width 256, height 22 ), font default_small )
        label ( bounds ( x 16, y 252, width 200, height 22 ), font default_small, text "${str_profile_games}" )
        label ( id totalGame, bounds ( x 220, y 252, width 82, height 22 ), font default_small )
        label ( id totalGameP, bounds ( x 306, y 252, width 82, height 22 ), font default_small )
        label ( id totalGameT, bounds ( x 392, y 252, width 82, height 22 ), font default_small )
        label ( bounds ( x 16, y 226, width 200, height 22 ), font default_small, text "${str_profile_official}" )
        label ( id officialGame, bounds ( x 220, y 226, width 82, height 22 ), font default_small )
        label ( id officialGameP, bounds ( x 306, y 226, width 82, height 22 ), font default_small )
        label ( id officialGameT, bounds ( x 392, y 226, width 82, height 22 ), font default_small )
        label ( bounds ( x 16, y 200, width 200, height 22 ), font default_small, text "${str_profile_record}" )
        label ( id officialRecordG, bounds ( x 220, y 200, width 61, height 22 ), font default_small )
        label ( id officialRecordS, bounds ( x 285, y 200, width 61, height 22 ), font default_small )
        label ( id officialRecordC, bounds ( x 350, y 200, width 61, height 22 ), font default_small )
        label ( id officialRecordT, bounds ( x 415, y 200, width 61, height 22 ), font default_small )
        label ( bounds ( x 16, y 174, width 200, height 22 ), font default_small, text "${str_profile_prize}" )
        label ( id totalPrize, bounds ( x 220, y 174, width 256, height 22 ), font default_small )
        label ( bounds ( x 16, y 148, width 200, height 22 ), font default_small, text "${str_profile_last_ten}" )
        label ( id lastTenRecordG, bounds ( x 220, y 148, width 61, height 22 ), font default_small )
        label ( id lastTenRecordS, bounds ( x 285, y 148, width 61, height 22 ), font default_small )
        label ( id lastTenRecordC, bounds ( x 350, y 148, width 61, height 22 ), font default_small )
        label ( id lastTenRecordT, bounds ( x 415, y 148, width 61, height 22 ), font default_small )
        label ( bounds ( x 16, y 122, width 200, height 22 ), font default_small, text "${str_profile_win_rate}" )
        label ( id personWinRate, bounds ( x 220, y 122, width 256, height 22 ), font default_small )
        label ( bounds ( x 16, y 96, width 200, height 22 ), font default_small, text "${str_profile_team_rate}" )
        label ( id teamWinRate, bounds ( x 220, y 96, width 256, height 22 ), font default_small )
        label ( bounds ( x 16, y 70, width 200, height 22 ), font default_small, text "${str_profile_manner}" )
        label ( id mannerRate, bounds ( x 220, y 70, width 256, height 22 ), font default_small )
        button
            id profileOkBtn
            bounds ( x 200, y 14, width 100, height 30 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_ok}"
            action ( closeModal )
    # Friends, muted players, the club and the mailbox; the popups of their rows.
    communityWindow
        id newCommunityWin
        bounds ( x 216, y 8, width 800, height 712 )
        background ( color "#10141CC0" )
        label ( id communityTitle, bounds ( x 8, y 680, width 400, height 24 ), text "${str_community}" )
        tabbedWindow
            id communityTab
            visible
            bounds ( x 8, y 60, width 384, height 612 )
            bgColor "#8C98A6FF"
            tabStyle
                position topMost
                size ( width 120, height 24 )
                startMargin 4
                margin 3
                extend ( left 0, right 0, bottom 1, top 1 )
                active ( color "#3A5A7AFF" )
                normal ( color "#1C2A3AFF" )
                tab ( id friendsTab, windowId communityListPage, text "${str_friends}", action ( setCommunityTab friends ) )
                tab ( id mutesTab, windowId communityListPage, text "${str_mutes}", action ( setCommunityTab mutes ) )
                tab ( id clubTab, windowId communityClubPage, text "${str_club}", action ( setCommunityTab club ) )
            window
                id communityListPage
                background ( color "#16222EFF" )
                list
                    id communityList
                    bounds ( x 8, y 48, width 368, height 520 )
                    retainSel
                    background ( color "#202830FF" )
                    column ( width 60 )
                    column ( width 40 )
                    rButtonAction ( popup )
                check ( id showOnlineOnlyCheck, bounds ( x 8, y 14, width 160, height 20 ), text "${str_show_online_only}", action ( toggleOnlineOnly ) )
                button
                    id communityAddBtn
                    bounds ( x 256, y 10, width 120, height 28 )
                    buttonDef ( normal btnN, over btnO, pushed btnP )
                    text "${str_add}"
                    action ( addUser )
            window
                id communityClubPage
                background ( color "#16222EFF" )
                window
                    id clubListWin
                    bounds ( x 0, y 0, width 384, height 584 )
                    wlist
                        id clubList
                        bounds ( x 8, y 120, width 368, height 456 )
                        background ( color "#202830FF" )
                        item
                            window
                                visible
                                bounds ( x 0, y 0, width 352, height 60 )
                                label ( id clubNameLabel, bounds ( x 6, y 32, width 220, height 24 ) )
                                label ( id clubMasterLabel, bounds ( x 6, y 6, width 160, height 22 ), font default_small )
                                label ( id clubNumMemberLabel, bounds ( x 170, y 6, width 90, height 22 ), font default_small )
                                label ( id clubCreateDateLabel, bounds ( x 266, y 6, width 80, height 22 ), font default_small )
                    label ( id pageOfClubList, bounds ( x 152, y 88, width 80, height 24 ), align center )
                    button
                        id prevClubBtn
                        bounds ( x 104, y 88, width 40, height 24 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_prev}"
                        action ( showPrevClub )
                    button
                        id nextClubBtn
                        bounds ( x 240, y 88, width 40, height 24 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_next}"
                        action ( showNextClub )
                    edit
                        id clubSearchEdit
                        bounds ( x 8, y 52, width 200, height 24 )
                        background ( color "#202830FF" )
                        border sunken
                        margin ( x 4, y 0 )
                    button
                        id searchClubBtn
                        bounds ( x 216, y 50, width 76, height 28 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_search}"
                        action ( searchClub )
                    button
                        id searchClubResetBtn
                        bounds ( x 300, y 50, width 76, height 28 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_reset}"
                        action ( searchClubReset )
                    button
                        id joinClubBtn
                        bounds ( x 8, y 10, width 180, height 32 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_join_club}"
                        action ( joinClub )
                    button
                        id createClubBtn
                        bounds ( x 196, y 10, width 180, height 32 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_create_club}"
                        action ( view club create )
                window
                    id clubMemberWin
                    bounds ( x 0, y 0, width 384, height 584 )
                    invisible
                    label ( id clubNameLabel, bounds ( x 8, y 550, width 368, height 26 ) )
                    wlist
                        id clubMemberList
                        bounds ( x 8, y 88, width 368, height 452 )
                        background ( color "#202830FF" )
                        item
                            window
                                visible
                                bounds ( x 0, y 0, width 352, height 32 )
                                label ( id memberOwnerLabel, bounds ( x 4, y 10, width 12, height 12 ), background ( color "#E0C040FF" ) )
                                label ( id memberNameLabel, bounds ( x 22, y 4, width 160, height 24 ) )
                                label ( id memberStatusLabel, bounds ( x 190, y 4, width 100, height 24 ), font default_small )
                                button ( id memberJoinAcceptBtn, bounds ( x 190, y 4, width 74, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${cmd_accept}", action ( acceptJoin ) )
                                button ( id memberJoinRejectBtn, bounds ( x 270, y 4, width 74, height 24 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${cmd_reject}", action ( rejectJoin ) )
                    check ( id clubShowOnlineOnlyCheck, bounds ( x 8, y 56, width 160, height 20 ), text "${str_show_online_only}", action ( toggleOnlineOnly ) )
                    button
                        id clubMemberMenuBtn
                        bounds ( x 196, y 52, width 88, height 28 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_club}"
                        action ( popup ( x 420, y 160 ) )
                    button
                        id clubMessageBtn
                        bounds ( x 288, y 52, width 88, height 28 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_club_message}"
                        action ( changeClubMessage )
                    button
                        id clubAddMemberBtn
                        bounds ( x 8, y 10, width 88, height 32 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_add}"
                        action ( addUser )
                    button
                        id quitClubBtn
                        bounds ( x 100, y 10, width 88, height 32 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_quit_club}"
                        action ( quitClub )
                    button
                        id banClubBtn
                        bounds ( x 192, y 10, width 88, height 32 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_ban_club}"
                        action ( user remove )
                    button
                        id disbandClubBtn
                        bounds ( x 284, y 10, width 88, height 32 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_disband_club_btn}"
                        action ( disbandClub )
                window
                    id clubCreateWin
                    bounds ( x 0, y 0, width 384, height 584 )
                    invisible
                    label ( bounds ( x 8, y 520, width 368, height 24 ), text "${str_club_name}" )
                    edit ( id clubNameEdit, bounds ( x 8, y 490, width 368, height 24 ), background ( color "#202830FF" ), border sunken, margin ( x 4, y 0 ) )
                    label ( bounds ( x 8, y 450, width 368, height 24 ), text "${str_club_desc}" )
                    edit ( id clubDescEdit, bounds ( x 8, y 420, width 368, height 24 ), background ( color "#202830FF" ), border sunken, margin ( x 4, y 0 ) )
                    button
                        id createClubOkBtn
                        bounds ( x 8, y 10, width 180, height 32 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_create}"
                        action ( createClub )
                    button
                        id createClubBackBtn
                        bounds ( x 196, y 10, width 180, height 32 )
                        buttonDef ( normal btnN, over btnO, pushed btnP )
                        text "${str_back}"
                        action ( view club list )
        window
            id mailListWin
            visible
            bounds ( x 400, y 60, width 392, height 612 )
            background ( color "#16222EFF" )
            label ( bounds ( x 8, y 580, width 376, height 24 ), text "${str_mail_list}" )
            wlist
                id mailList
                bounds ( x 8, y 52, width 376, height 520 )
                background ( color "#202830FF" )
                item
                    window
                        visible
                        bounds ( x 0, y 0, width 360, height 32 )
                        check ( id mailCheck, bounds ( x 4, y 6, width 20, height 20 ) )
                        label ( id idLabel, bounds ( x 0, y 0, width 1, height 1 ), invisible )
                        label ( id newLabel, bounds ( x 26, y 4, width 16, height 24 ), fgColor "#FFC040FF", text "*" )
                        label ( id fromLabel, bounds ( x 44, y 4, width 110, height 24 ), font default_small )
                        label ( id subjectLabel, bounds ( x 158, y 4, width 130, height 24 ), font default_small )
                        label ( id remainDateLabel, bounds ( x 290, y 4, width 66, height 24 ), font default_small )
            button
                id mailWriteBtn
                bounds ( x 8, y 10, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_mail_write}"
                action ( view mail write )
            button
                id mailDeleteCheckedBtn
                bounds ( x 136, y 10, width 160, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_mail_delete_checked}"
                action ( deleteCheckedMails )
        window
            id mailReadWin
            bounds ( x 400, y 60, width 392, height 612 )
            background ( color "#16222EFF" )
            invisible
            label ( bounds ( x 8, y 580, width 100, height 24 ), text "${str_mail_to}" )
            label ( id mailFromLabel, bounds ( x 110, y 580, width 274, height 24 ) )
            label ( bounds ( x 8, y 550, width 100, height 24 ), text "${str_mail_subject}" )
            label ( id mailSubjectLabel, bounds ( x 110, y 550, width 274, height 24 ) )
            edit ( id mailContentLabel, bounds ( x 8, y 52, width 376, height 490 ), background ( color "#202830FF" ), readOnly, multiline )
            button
                id mailReplyBtn
                bounds ( x 8, y 10, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_mail_reply}"
                action ( replyMail )
            button
                id mailDeleteBtn
                bounds ( x 136, y 10, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_mail_delete}"
                action ( deleteMail )
            button
                id mailReadBackBtn
                bounds ( x 264, y 10, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_back}"
                action ( view mail list )
        window
            id mailWriteWin
            bounds ( x 400, y 60, width 392, height 612 )
            background ( color "#16222EFF" )
            invisible
            label ( bounds ( x 8, y 580, width 100, height 24 ), text "${str_mail_to}" )
            edit ( id mailToEdit, bounds ( x 110, y 580, width 274, height 24 ), background ( color "#202830FF" ), border sunken, margin ( x 4, y 0 ) )
            label ( bounds ( x 8, y 550, width 100, height 24 ), text "${str_mail_subject}" )
            edit ( id mailSubjectEdit, bounds ( x 110, y 550, width 274, height 24 ), background ( color "#202830FF" ), border sunken, margin ( x 4, y 0 ) )
            edit ( id mailContentEdit, bounds ( x 8, y 52, width 376, height 490 ), background ( color "#202830FF" ), border sunken, multiline, margin ( x 4, y 4 ) )
            button
                id mailSendBtn
                bounds ( x 8, y 10, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_mail_send}"
                action ( sendMail )
            button
                id mailWriteBackBtn
                bounds ( x 264, y 10, width 120, height 32 )
                buttonDef ( normal btnN, over btnO, pushed btnP )
                text "${str_back}"
                action ( view mail list )
        button
            id communityBackBtn
            bounds ( x 662, y 16, width 130, height 32 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_main_menu}"
            action ( closeModeless newCommunityWin )
    popupMenuWindow
        id newFriendsPopup
        bounds ( x 0, y 0, width 120, height 100 )
        background ( color "#F0F0E0F0" )
        border thinGrayFlat
        font default_small
        fgColor "#202020FF"
        margin ( x 4, y 2 )
        selectedColor "#3A5A7AFF"
        disabledColor "#8A8A8AFF"
        menu
            item ( id whisper, name "${str_whisper}", action ( user whisper ) )
            item ( id playerInfo, name "${str_player_info}", action ( user playerInfo ) )
            item ( id invite, name "${str_invite}", action ( user invite ) )
            item ( id follow, name "${str_follow}", action ( user follow ) )
            item ( id remove, name "${str_remove}", action ( user remove ) )
    popupMenuWindow
        id newMutesPopup
        bounds ( x 0, y 0, width 120, height 100 )
        background ( color "#F0F0E0F0" )
        border thinGrayFlat
        font default_small
        fgColor "#202020FF"
        margin ( x 4, y 2 )
        selectedColor "#3A5A7AFF"
        disabledColor "#8A8A8AFF"
        menu
            item ( id remove, name "${str_remove}", action ( user remove ) )
    popupMenuWindow
        id newClubPopup
        bounds ( x 0, y 0, width 120, height 100 )
        background ( color "#F0F0E0F0" )
        border thinGrayFlat
        font default_small
        fgColor "#202020FF"
        margin ( x 4, y 2 )
        selectedColor "#3A5A7AFF"
        disabledColor "#8A8A8AFF"
        menu
            item ( id whisper, name "${str_whisper}", action ( user whisper ) )
            item ( id playerInfo, name "${str_player_info}", action ( user playerInfo ) )
            item ( id promote, name "${str_promote}", action ( user promote ) )
            item ( id demote, name "${str_demote}", action ( user demote ) )
            item ( id remove, name "${str_remove}", action ( user remove ) )
    # The lobby's channel list ("newChannelListWin" of the garage and the debug scene): a page of
    # the race rooms, the lobby's players, paging, joining, watching, the quick joins and the
    # creation of a room; the creation windows and the password window open modal over it.
    newChannelListWindow
        id newChannelListWin
        bounds ( x 216, y 8, width 800, height 712 )
        # Opaque, as the room: nothing of the garage shows through the list.
        background ( color "#121A24FF" )
        border thinGrayFlat
        label ( id channelListTitle, bounds ( x 16, y 672, width 768, height 28 ), align center, text "${str_channel_list_title}", shadow drop )
        # Two columns of four rooms; a click chooses a room, a double click joins it.
        channelListWidget
            id channelList
            bounds ( x 16, y 300, width 560, height 340 )
            visible
            background ( color "#0A101880" )
            border thinGrayFlat
            itemType channel
            size ( x 270, y 79 )
            margin ( left 6, right 6, top 6, bottom 6, columnGab 8, rowGab 4 )
            selectAction ( selectChannel )
            listItem
                action ( joinChannel )
                defaultItem ( listItemDef ( normal ( color "#1C2A3AFF" ), over ( color "#2A3E56FF" ), select ( color "#3A5A7AFF" ) ) )
                backgroundItem ( listItemDef ( normal ( color "#10161EFF" ), over ( color "#10161EFF" ), select ( color "#10161EFF" ) ) )
                normalItem ( listItemDef ( normal ( color "#1C2A3AFF" ), over ( color "#2A3E56FF" ), select ( color "#3A5A7AFF" ) ) )
                difficultyItem ( listItemDef ( normal ( color "#3A2A1CFF" ), over ( color "#563E2AFF" ), select ( color "#7A5A3AFF" ) ) )
                easyItem ( listItemDef ( normal ( color "#1C3A2AFF" ), over ( color "#2A563EFF" ), select ( color "#3A7A5AFF" ) ) )
                overItem ( listItemDef ( normal ( color "#3A1C1CFF" ), over ( color "#562A2AFF" ), select ( color "#7A3A3AFF" ) ) )
                underItem ( listItemDef ( normal ( color "#2A2A2AFF" ), over ( color "#3E3E3EFF" ), select ( color "#5A5A5AFF" ) ) )
                unlimited ( listItemDef ( normal ( color "#2A1C3AFF" ), over ( color "#3E2A56FF" ), select ( color "#5A3A7AFF" ) ) )
                execiseItem ( listItemDef ( normal ( color "#1C3A3AFF" ), over ( color "#2A5656FF" ), select ( color "#3A7A7AFF" ) ) )
                label ( id courseImageItem, bounds ( x 4, y 4, width 71, height 71 ), text "" )
                label ( id titleItem, bounds ( x 82, y 50, width 158, height 24 ), font default_small, text "" )
                label ( id courseItem, bounds ( x 82, y 28, width 158, height 20 ), font default_small, text "" )
                card ( id ownerClassItem, bounds ( x 82, y 6, width 18, height 18 ), cardDef ( L1 cardL1, L2 cardL2, L3 cardL3, L4 cardL4, L5 cardL5, F cardF ) )
                card ( id minLimitItem, bounds ( x 108, y 6, width 18, height 18 ), cardDef ( tutorial license0Image, beginner license1Image, rookie license2Image, amateur license3Image, pro license4Image, master license5Image ) )
                card ( id maxLimitItem, bounds ( x 130, y 6, width 18, height 18 ), cardDef ( tutorial license0Image, beginner license1Image, rookie license2Image, amateur license3Image, pro license4Image, master license5Image ) )
                label ( id privateKeyImageItem, bounds ( x 246, y 54, width 18, height 18 ), text "", background ( image ( ref channelLockImage ) ) )
                label ( id boosterImageItem, bounds ( x 246, y 32, width 18, height 18 ), text "", background ( image ( ref channelBoosterImage ) ) )
                label ( id teamImageItem, bounds ( x 246, y 10, width 18, height 18 ), text "", background ( image ( ref channelTeamImage ) ) )
        label ( bounds ( x 592, y 644, width 192, height 22 ), font default_small, text "${str_lobby_players}" )
        list
            id playerList
            bounds ( x 592, y 300, width 192, height 340 )
            margin ( x 6, y 2 )
            rowHeight 22
            font default_small
            retainSel
            bgColor "#0A1018FF"
            background ( color "#0A101880" )
            border thinGrayFlat
            column ( type string, width 20 )
            column ( type string, width 80 )
        button ( id prevChannelListBtn, bounds ( x 16, y 262, width 40, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "<", noSound, action ( prevChannelList ) )
        label ( id pageOfChannelList, bounds ( x 60, y 262, width 70, height 28 ), align center, text "1/1" )
        button ( id nextChannelListBtn, bounds ( x 134, y 262, width 40, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text ">", noSound, action ( nextChannelList ) )
        button ( id refreshChannelBtn, bounds ( x 456, y 262, width 120, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_channel_refresh}", noSound, action ( refreshChannels ) )
        button ( id joinChannelBtn, bounds ( x 16, y 214, width 136, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_channel_join}", noSound, action ( joinChannel ) )
        button ( id observeChannelBtn, bounds ( x 160, y 214, width 136, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_channel_watch}", noSound, action ( observeChannel ) )
        button ( id createChannelBtn, bounds ( x 304, y 214, width 136, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_channel_create}", noSound, action ( modalCreateChannelWin ) )
        button ( id joinIndividualBtn, bounds ( x 448, y 214, width 160, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_quick_join_individual}", noSound, action ( joinIndividualQuickly ) )
        button ( id joinTeamBtn, bounds ( x 616, y 214, width 168, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_quick_join_team}", noSound, action ( joinTeamQuickly ) )
        label ( bounds ( x 16, y 120, width 768, height 80 ), font default_small, text "${str_channel_hint}" )
        button ( id closeListBtn, bounds ( x 664, y 16, width 120, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_close}", noSound, action ( closeChannelList ) )
        window
            id newCreateChannelWin
            bounds ( x 262, y 174, width 500, height 420 )
            background ( tiledImage ( ref windowFrame ) )
            invisible
            label ( bounds ( x 16, y 380, width 468, height 28 ), align center, text "${str_create_channel_title}" )
            label ( bounds ( x 16, y 340, width 120, height 24 ), font default_small, text "${str_channel_title}" )
            edit ( id channelTitleEdit, bounds ( x 140, y 340, width 340, height 24 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat )
            label ( bounds ( x 16, y 308, width 120, height 24 ), font default_small, text "${str_selected_car}" )
            label ( id selectedCarLabel, bounds ( x 140, y 308, width 340, height 24 ), font default_small, text "" )
            check ( id privateChk, bounds ( x 16, y 276, width 120, height 24 ), font default_small, text "${str_private_room}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6, action ( privateGame ) )
            edit ( id channelPasswordEdit, bounds ( x 140, y 276, width 120, height 24 ), margin ( x 4, y 0 ), font default_small, password "*", background ( color "#0A1018FF" ), border thinGrayFlat )
            check ( id individualChk, bounds ( x 16, y 244, width 120, height 24 ), font default_small, text "${str_room_individual}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6, action ( individualGame ) )
            check ( id teamChk, bounds ( x 140, y 244, width 120, height 24 ), font default_small, text "${str_room_team}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6, action ( teamGame ) )
            label ( id numPlayersLabel, bounds ( x 16, y 212, width 120, height 24 ), font default_small, text "${str_num_players}" )
            spin ( id numPlayersSpin, bounds ( x 140, y 212, width 120, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "8", value 8 ), item ( text "6", value 6 ), item ( text "4", value 4 ), item ( text "2", value 2 ) )
            label ( id numTeamsLabel, bounds ( x 280, y 212, width 100, height 24 ), font default_small, text "${str_num_teams}" )
            spin ( id numTeamsSpin, bounds ( x 380, y 212, width 100, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "2", value 2 ) )
            label ( bounds ( x 16, y 180, width 120, height 24 ), font default_small, text "${str_entrance_limit}" )
            spin ( id entranceLimitSpin, bounds ( x 140, y 180, width 160, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${license_tutorial}", value 0 ) )
            label ( id myEntranceLimit, bounds ( x 310, y 180, width 170, height 24 ), font default_small, text "" )
            check ( id unlimitedChk, bounds ( x 16, y 148, width 150, height 24 ), font default_small, text "${str_range_unlimited}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
            check ( id boosterChk, bounds ( x 180, y 148, width 140, height 24 ), font default_small, text "${str_room_booster}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
            check ( id gameChk, bounds ( x 330, y 148, width 150, height 24 ), font default_small, text "${str_exercise_game}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6 )
            button ( id createChannelOkBtn, bounds ( x 110, y 16, width 130, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_channel_create}", noSound, action ( createChannel ) )
            button ( id createChannelCancelBtn, bounds ( x 260, y 16, width 130, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_cancel}", noSound, action ( closeModal ) )
        window
            id newCreateTAChannelWin
            bounds ( x 262, y 254, width 500, height 260 )
            background ( tiledImage ( ref windowFrame ) )
            invisible
            label ( bounds ( x 16, y 220, width 468, height 28 ), align center, text "${str_create_channel_title}" )
            label ( bounds ( x 16, y 180, width 120, height 24 ), font default_small, text "${str_channel_title}" )
            edit ( id taChannelTitleEdit, bounds ( x 140, y 180, width 340, height 24 ), margin ( x 4, y 0 ), font default_small, background ( color "#0A1018FF" ), border thinGrayFlat )
            label ( bounds ( x 16, y 148, width 120, height 24 ), font default_small, text "${str_selected_car}" )
            label ( id taSelectedCarLabel, bounds ( x 140, y 148, width 340, height 24 ), font default_small, text "" )
            check ( id taPrivateChk, bounds ( x 16, y 116, width 120, height 24 ), font default_small, text "${str_private_room}", checkHeight 16, checkDef ( checkImage checkTick, backImage checkBox ), textMargin 6, action ( taPrivateGame ) )
            edit ( id taChannelPasswordEdit, bounds ( x 140, y 116, width 120, height 24 ), margin ( x 4, y 0 ), font default_small, password "*", background ( color "#0A1018FF" ), border thinGrayFlat )
            button ( id createTAChannelOkBtn, bounds ( x 110, y 16, width 130, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_channel_create}", noSound, action ( createChannel ) )
            button ( id createTAChannelCancelBtn, bounds ( x 260, y 16, width 130, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_cancel}", noSound, action ( closeModal ) )
        window
            id newJoinPrivateChannelWin
            bounds ( x 312, y 300, width 400, height 170 )
            background ( tiledImage ( ref windowFrame ) )
            invisible
            label ( id joinPrivateTitleLabel, bounds ( x 16, y 130, width 368, height 28 ), align center, text "" )
            label ( bounds ( x 16, y 90, width 120, height 24 ), font default_small, text "${str_room_password}" )
            edit ( id joinPrivatePasswordEdit, bounds ( x 140, y 90, width 160, height 24 ), margin ( x 4, y 0 ), font default_small, password "*", background ( color "#0A1018FF" ), border thinGrayFlat, commitAction ( joinPrivateChannel ) )
            button ( id joinPrivateOkBtn, bounds ( x 60, y 16, width 130, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_channel_join}", noSound, action ( joinPrivateChannel ) )
            button ( id joinPrivateCancelBtn, bounds ( x 210, y 16, width 130, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_cancel}", noSound, action ( closeModal ) )
    # The race room ("newChannelWin"): the title and rules, a card per seat on both sides (card 0
    # at the lower right), the course and race length in the middle (the owner's buttons), the
    # owner's start or everybody else's ready, the free seats, and the way out.
    newChannelWindow
        id newChannelWin
        bounds ( x 216, y 8, width 800, height 712 )
        # Opaque: nothing of the garage shows through the room.
        background ( color "#121A24FF" )
        border thinGrayFlat
        # The stage of the seated players' cars, below the cards and beside the settings.
        previewBounds ( x 200, y 60, width 584, height 300 )
        label ( id channelTitleLabel, bounds ( x 284, y 672, width 232, height 28 ), align center, text "", shadow drop )
        label ( id roomRulesLabel, bounds ( x 284, y 644, width 232, height 22 ), align center, font default_small, text "" )
        channelPlayerData
            margin 16
            gab 8
            channelPlayer
                bounds ( x 0, y 0, width 264, height 48 )
                normalBackground ( color "#22364CFF" )
                ownerBackground ( color "#5A4018FF" )
                openBackground ( composite ( color "#0C141E90", staticText ( font default_small, align ( h center, v middle ), str "${str_room_seat_open}" ) ) )
                dimmer ( normal 0.85, over 1.0 )
                name ( bounds ( x 54, y 12, width 158, height 24 ), staticText ( font default_small, align ( h left, v middle ) ) )
                myCar ( bounds ( x 214, y 16, width 16, height 16 ), image ( ref checkTick ) )
                carClass ( bounds ( x 8, y 11, width 26, height 26 ) )
                winRate ( bounds ( x 238, y 15, width 18, height 18 ), item ( start 0, image winRate0Image ), item ( start 30, image winRate1Image ), item ( start 60, image winRate2Image ) )
        label ( id courseNameLabel, bounds ( x 296, y 612, width 208, height 26 ), align center, text "" )
        # The course's picture between the owner's arrows.
        label ( id courseImage, bounds ( x 352, y 540, width 96, height 68 ), text "", border thinGrayFlat )
        button ( id leftCourseSelectBtn, bounds ( x 296, y 560, width 36, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "<", noSound, action ( showPrevCourse ) )
        spin ( id currentLapsSpin, bounds ( x 340, y 476, width 120, height 28 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), action ( changeNumLaps ), item ( text "1", value 0 ) )
        button ( id rightCourseSelectBtn, bounds ( x 468, y 560, width 36, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text ">", noSound, action ( showNextCourse ) )
        button ( id courseInfoBtn, bounds ( x 330, y 508, width 140, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_course_info}", noSound, action ( openCourseDescWin ) )
        # The owner's race length spin and everybody else's lap count share their place.
        label ( id currentLapsLabel, bounds ( x 296, y 478, width 208, height 24 ), align center, font default_small, text "" )
        label ( id numLapInfoLabel, bounds ( x 296, y 454, width 208, height 22 ), align center, font default_small, text "" )
        label ( id chUnlimitedLabel, bounds ( x 296, y 430, width 208, height 22 ), align center, font default_small, text "" )
        label ( id chCarCollisionLabel, bounds ( x 296, y 406, width 208, height 22 ), align center, font default_small, text "" )
        label ( id itemSlotDesc, bounds ( x 296, y 382, width 208, height 22 ), align center, font default_small, text "" )
        label ( id taNumOfObserverLabel, bounds ( x 296, y 362, width 208, height 20 ), align center, font default_small, text "" )
        button ( id changeSlotsBtn, bounds ( x 350, y 16, width 160, height 36 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_close_slots}", noSound, action ( closeSlots ) )
        button ( id startBtn, bounds ( x 520, y 16, width 120, height 36 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_room_start}", noSound, action ( startRace ) )
        button ( id exitBtn, bounds ( x 656, y 16, width 128, height 36 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_room_exit}", noSound, action ( exitRoom ) )
        # The quick race's settings: opponents and driving aids.
        window
            id normalRaceSettingsWin
            bounds ( x 16, y 60, width 176, height 300 )
            background ( color "#0A1018C0" )
            border thinGrayFlat
            invisible
            label ( bounds ( x 8, y 268, width 160, height 24 ), align center, font default_small, text "${str_room_settings}" )
            label ( bounds ( x 8, y 236, width 66, height 24 ), font default_small, text "${str_num_ais}" )
            spin ( id numAIsSpin, bounds ( x 76, y 236, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), action ( changeNumAIs ), item ( text "3", value 3 ) )
            label ( bounds ( x 8, y 204, width 66, height 24 ), font default_small, text "${str_ai_difficulty}" )
            spin ( id difficultySpin, bounds ( x 76, y 204, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), action ( changeDifficulty ), item ( text "${str_difficulty1}", value 1 ), item ( text "${str_difficulty2}", value 2 ), item ( text "${str_difficulty3}", value 3 ) )
            label ( bounds ( x 8, y 172, width 66, height 24 ), font default_small, text "${str_traction_control}" )
            spin ( id tractionControlSpin, bounds ( x 76, y 172, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_off}", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ) )
            label ( bounds ( x 8, y 140, width 66, height 24 ), font default_small, text "${str_auto_shift}" )
            spin ( id autoShiftSpin, bounds ( x 76, y 140, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_on}", value on ), item ( text "${str_aid_off}", value off ) )
            label ( bounds ( x 8, y 108, width 66, height 24 ), font default_small, text "${str_abs}" )
            spin ( id absSpin, bounds ( x 76, y 108, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_on}", value on ), item ( text "${str_aid_off}", value off ) )
            label ( bounds ( x 8, y 76, width 66, height 24 ), font default_small, text "${str_steer_aid}" )
            spin ( id steerAidSpin, bounds ( x 76, y 76, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_off}", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ) )
            label ( bounds ( x 8, y 44, width 66, height 24 ), font default_small, text "${str_ai_car_limit}" )
            spin ( id aiCarLimitSpin, bounds ( x 76, y 44, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), action ( changeAiCarLimit ), item ( text "${str_ai_cars_same}", value 1 ), item ( text "${str_ai_cars_grade}", value 2 ), item ( text "${str_ai_cars_class}", value 3 ), item ( text "${str_ai_cars_any}", value 4 ) )
            # On screen for a frame while the opponents' cars are chosen again.
            label ( id aiLoading, bounds ( x 8, y 12, width 160, height 24 ), align center, font default_small, text "${str_ai_loading}", invisible )
        # An online race's consumable items, one kind a slot.
        window
            id itemSettingsWin
            bounds ( x 16, y 60, width 176, height 300 )
            background ( color "#0A1018C0" )
            border thinGrayFlat
            invisible
            label ( bounds ( x 8, y 268, width 160, height 24 ), align center, font default_small, text "${str_room_items}" )
            label ( bounds ( x 8, y 244, width 160, height 22 ), font default_small, text "${str_item_slot1}" )
            spin ( id itemSlot1Spin, bounds ( x 8, y 218, width 160, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), action ( itemSlotChanged 1 ), item ( text "${str_not_use_item}", value N0 ) )
            label ( bounds ( x 8, y 192, width 160, height 22 ), font default_small, text "${str_item_slot2}" )
            spin ( id itemSlot2Spin, bounds ( x 8, y 166, width 160, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), action ( itemSlotChanged 2 ), item ( text "${str_not_use_item}", value N0 ) )
            # The consumables shop, to stock up before the race.
            button ( id buyItemBtn, bounds ( x 8, y 134, width 160, height 26 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_buy_items}", noSound, action ( modal consumptionItemWin ) )
            label ( bounds ( x 8, y 102, width 66, height 24 ), font default_small, text "${str_traction_control}" )
            spin ( id taTractionControlSpin, bounds ( x 76, y 102, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_off}", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ) )
            label ( bounds ( x 8, y 74, width 66, height 24 ), font default_small, text "${str_auto_shift}" )
            spin ( id taAutoShiftSpin, bounds ( x 76, y 74, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_on}", value on ), item ( text "${str_aid_off}", value off ) )
            label ( bounds ( x 8, y 46, width 66, height 24 ), font default_small, text "${str_abs}" )
            spin ( id taAbsSpin, bounds ( x 76, y 46, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_on}", value on ), item ( text "${str_aid_off}", value off ) )
            label ( bounds ( x 8, y 18, width 66, height 24 ), font default_small, text "${str_steer_aid}" )
            spin ( id taSteerAidSpin, bounds ( x 76, y 18, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_off}", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ) )
        # A time attack's ghost and the course's best records.
        window
            id timeAttackRaceSettingsWin
            bounds ( x 16, y 60, width 176, height 300 )
            background ( color "#0A1018C0" )
            border thinGrayFlat
            invisible
            label ( bounds ( x 8, y 268, width 160, height 24 ), align center, font default_small, text "${str_room_settings}" )
            label ( bounds ( x 8, y 236, width 160, height 24 ), font default_small, text "${str_ghost_car}" )
            spin ( id raceReplayNameSpin, bounds ( x 8, y 208, width 160, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), action ( changeRaceReplay ), item ( text "${str_ghost_none}", value none ), item ( text "${str_ghost_my_best}", value myBest ), item ( text "${str_ghost_car_best}", value carBest ) )
            button ( id getRecordsBtn, bounds ( x 8, y 160, width 160, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_best_records}", noSound, action ( getRecords ) )
            label ( bounds ( x 8, y 124, width 66, height 24 ), font default_small, text "${str_traction_control}" )
            spin ( id taTractionControlSpin, bounds ( x 76, y 124, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_off}", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ) )
            label ( bounds ( x 8, y 96, width 66, height 24 ), font default_small, text "${str_auto_shift}" )
            spin ( id taAutoShiftSpin, bounds ( x 76, y 96, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_on}", value on ), item ( text "${str_aid_off}", value off ) )
            label ( bounds ( x 8, y 68, width 66, height 24 ), font default_small, text "${str_abs}" )
            spin ( id taAbsSpin, bounds ( x 76, y 68, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_on}", value on ), item ( text "${str_aid_off}", value off ) )
            label ( bounds ( x 8, y 40, width 66, height 24 ), font default_small, text "${str_steer_aid}" )
            spin ( id taSteerAidSpin, bounds ( x 76, y 40, width 94, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), background ( color "#1C2A3AFF" ), item ( text "${str_aid_off}", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ) )
        window
            id chBestRecordsWin
            bounds ( x 200, y 200, width 400, height 260 )
            background ( color "#121A24FF" )
            border thinGrayFlat
            invisible
            label ( bounds ( x 16, y 220, width 368, height 28 ), align center, text "${str_best_records}" )
            label ( id bestCarImage, bounds ( x 16, y 186, width 112, height 28 ), text "" )
            label ( id bestCarName, bounds ( x 136, y 190, width 248, height 22 ), font default_small, text "" )
            label ( bounds ( x 16, y 160, width 180, height 22 ), font default_small, text "${str_my_best_record}" )
            label ( id bmyrecord, bounds ( x 200, y 160, width 184, height 22 ), font default_small, text "" )
            window ( id bestDriver0, bounds ( x 16, y 128, width 368, height 24 ), label ( id bname0, bounds ( x 0, y 0, width 200, height 24 ), font default_small, text "" ), label ( id brecord0, bounds ( x 200, y 0, width 168, height 24 ), font default_small, text "" ) )
            window ( id bestDriver1, bounds ( x 16, y 100, width 368, height 24 ), label ( id bname1, bounds ( x 0, y 0, width 200, height 24 ), font default_small, text "" ), label ( id brecord1, bounds ( x 200, y 0, width 168, height 24 ), font default_small, text "" ) )
            window ( id bestDriver2, bounds ( x 16, y 72, width 368, height 24 ), label ( id bname2, bounds ( x 0, y 0, width 200, height 24 ), font default_small, text "" ), label ( id brecord2, bounds ( x 200, y 0, width 168, height 24 ), font default_small, text "" ) )
            button ( id bestRecordsCloseBtn, bounds ( x 140, y 16, width 120, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_close}", noSound, action ( closeModal ) )
        # The starting grid: each seat's place on the grid, driver, car, the power of the car as
        # its driver tuned it, and the line to the room. A right click on a driver opens the
        # player menu; the owner's right click on a free seat opens or closes it.
        button ( id startGridBtn, bounds ( x 16, y 16, width 160, height 36 ), buttonDef ( normal btnN, over btnO, pushed btnP ), font default_small, text "${str_start_grid}", noSound, action ( openStartGridWin ) )
        window
            id startGridWin
            bounds ( x 112, y 136, width 576, height 452 )
            background ( color "#121A24FF" )
            border thinGrayFlat
            invisible
            label ( bounds ( x 16, y 412, width 544, height 28 ), align center, text "${str_start_grid}" )
            channelListWidget
                id seatList
                bounds ( x 16, y 60, width 544, height 340 )
                visible
                background ( color "#0A1018C0" )
                itemType player
                selectAction ( selectSeat )
                size ( x 262, y 50 )
                margin ( left 6, right 6, top 6, bottom 6, rowGab 4, columnGab 8 )
                listItem
                    label ( id gridPosItem, bounds ( x 6, y 13, width 24, height 24 ), align center, font default_small, text "" )
                    label ( id carImageItem, bounds ( x 36, y 5, width 56, height 40 ), text "" )
                    label ( id playerNameItem, bounds ( x 98, y 26, width 136, height 20 ), font default_small, text "" )
                    label ( id carPower, bounds ( x 98, y 4, width 100, height 20 ), font default_small, fgColor "#FFE080FF", text "" )
                    gauge ( id pingGaugeItem, bounds ( x 240, y 7, width 14, height 36 ), properties ( step 5, value ( low 500, high 0 ), color ( low "#E05040FF", high "#50E060FF" ) ) )
                    ownerGridBg ( color "#5A4018FF" )
                    normalGridBg ( color "#1C2A3AFF" )
                    ownerPopup ( seatMenu ( x 0, y 0 ) )
                    memberPopup ( seatMenu ( x 0, y 0 ) )
                    openClosePopup ( seatOpenClose ( x 0, y 0 ) )
                    # The looks of the first team, the second, two spare, and a closed seat's.
                    teamListDef ( normal ( color "#22364CFF" ), over ( color "#2C4662FF" ), select ( color "#3A5A7AFF" ) )
                    teamListDef ( normal ( color "#4C2622FF" ), over ( color "#62322CFF" ), select ( color "#7A403AFF" ) )
                    teamListDef ( normal ( color "#22364CFF" ), over ( color "#2C4662FF" ), select ( color "#3A5A7AFF" ) )
                    teamListDef ( normal ( color "#22364CFF" ), over ( color "#2C4662FF" ), select ( color "#3A5A7AFF" ) )
                    teamListDef ( normal ( color "#0C141EFF" ), over ( color "#121C28FF" ) )
            button ( id startGridCloseBtn, bounds ( x 228, y 16, width 120, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_close}", noSound, action ( closeModal ) )
        # The course's description, opened by "courseInfoBtn".
        window
            id courseDescWin
            bounds ( x 200, y 200, width 400, height 300 )
            background ( color "#121A24FF" )
            border thinGrayFlat
            invisible
            label ( id courseName2Label, bounds ( x 16, y 260, width 368, height 28 ), align center, text "" )
            label ( id courseImage2, bounds ( x 296, y 176, width 88, height 66 ), text "", border thinGrayFlat )
            label ( bounds ( x 16, y 224, width 120, height 22 ), font default_small, text "${str_course_difficulty}" )
            label ( id courseDifficultyLabel, bounds ( x 140, y 224, width 150, height 22 ), font default_small, text "" )
            label ( bounds ( x 16, y 198, width 120, height 22 ), font default_small, text "${str_course_length}" )
            label ( id courseLengthLabel, bounds ( x 140, y 198, width 150, height 22 ), font default_small, text "" )
            list ( id courseDescList, bounds ( x 16, y 64, width 368, height 106 ), margin ( x 4, y 2 ), rowHeight 22, font default_small, column ( type string, width 100 ) )
            button ( id courseDescCloseBtn, bounds ( x 140, y 16, width 120, height 32 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_close}", noSound, action ( closeModal ) )
        window
            id newWaitingMatchWin
            bounds ( x 362, y 320, width 300, height 120 )
            background ( tiledImage ( ref windowFrame ) )
            invisible
            label ( bounds ( x 16, y 70, width 268, height 28 ), align center, text "${str_game_waiting_match}" )
            label ( id waitingMatchCounterLabel, bounds ( x 16, y 30, width 268, height 32 ), align center, text "" )
    # The menu of a seat card (right click on a player's card).
    popupMenuWindow
        id channelPopup
        bounds ( x 0, y 0, width 130, height 120 )
        background ( color "#F0F0E0F0" )
        border thinGrayFlat
        font default_small
        fgColor "#202020FF"
        margin ( x 4, y 2 )
        selectedColor "#3A5A7AFF"
        disabledColor "#8A8A8AFF"
        menu
            item ( id playerInfo, name "${str_player_info}", action ( popupMessage playerInfo ) )
            item ( id whisper, name "${str_whisper}", action ( popupMessage whisper ) )
            item ( id addFriend, name "${str_add_friend}", action ( popupMessage addFriend ) )
            item ( id addMute, name "${str_add_mute}", action ( popupMessage addMute ) )
            item ( id kick, name "${str_kick}", action ( popupMessage kick ) )
            item ( id ban, name "${str_ban}", action ( popupMessage ban ) )
            item ( id changeChOwner, name "${str_change_owner}", action ( popupMessage changeChOwner ) )
    # The race room's seat cards: the sixth class image, and the win rates from the lowest up.
    image ( id license6Image, file Interface/check.tex, x 16, y 0, width 16, height 16, color "#E04040FF" )
    image ( id winRate0Image, file Interface/Emotion/frown.tex )
    image ( id winRate1Image, file Interface/marker.tex )
    image ( id winRate2Image, file Interface/Emotion/smile.tex )
    # The channel list's room marks: locked, boosters allowed, teams.
    image ( id channelLockImage, file Interface/check.tex, x 16, y 0, width 16, height 16, color "#F0D040FF" )
    image ( id channelBoosterImage, file Interface/check.tex, x 16, y 0, width 16, height 16, color "#40C0F0FF" )
    image ( id channelTeamImage, file Interface/check.tex, x 16, y 0, width 16, height 16, color "#F06040FF" )
    # The consumables shop ("consumptionItemWin", opened from the tuning shop): a category (boosters,
    # premium gas, premium tyres: their part type names as actions), its items, the chosen item's
    # price and description, the buy button.
    consumptionItemWindow
        id consumptionItemWin
        bounds ( x 262, y 180, width 500, height 400 )
        background ( tiledImage ( ref windowFrame ) )
        label ( id itemNameLabel, bounds ( x 16, y 360, width 468, height 28 ), align center, font title )
        button ( id boosterBtn, bounds ( x 16, y 324, width 150, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${part_rocket}", action ( rocket ) )
        button ( id premiumGasBtn, bounds ( x 175, y 324, width 150, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_premium_gas}", action ( ecu ) )
        button ( id premiumTireBtn, bounds ( x 334, y 324, width 150, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_premium_tire}", action ( compound ) )
        newPartListWindow
            id itemListWin
            bounds ( x 16, y 160, width 468, height 156 )
            background ( tiledImage ( ref windowFrame ) )
            rows 1
            cols 4
            margin ( x 6, y 6 )
            listBounds ( x 24, y 4, width 420, height 148 )
            lockedImage ( image ( ref shopLockMark ) )
            front ( image ( ref shopOwnedMark ) )
            anchorNode ( )
            button ( id prev, bounds ( x 2, y 66, width 20, height 24 ), image ( file Interface/leftarrow.tex ), action ( prev ) )
            button ( id next, bounds ( x 446, y 66, width 20, height 24 ), image ( file Interface/rightarrow.tex ), action ( next ) )
        list ( id itemDescList, bounds ( x 16, y 72, width 468, height 80 ), font default_small )
        label ( bounds ( x 16, y 44, width 20, height 20 ), image ( ref moneyIcon ) )
        label ( id itemMoneyLabel, bounds ( x 40, y 44, width 120, height 20 ), fgColor "#FFE080FF" )
        label ( bounds ( x 170, y 44, width 20, height 20 ), image ( ref cashIcon ) )
        label ( id itemCashLabel, bounds ( x 194, y 44, width 120, height 20 ), fgColor "#80E0FFFF" )
        button ( id askBuyItemBtn, bounds ( x 270, y 8, width 100, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_buy_item}", action ( askBuyItem ) )
        button ( id closeItemBtn, bounds ( x 380, y 8, width 100, height 30 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_close}", action ( closeModal ) )
    # The championship screen: the licence classes listed, a page of championships with their
    # cups, the chosen one's races and restrictions against the current car, the driving aids
    # and the start of the chosen race.
    championshipListWindow
        id championshipListWin
        bounds ( x 216, y 8, width 800, height 712 )
        background ( tiledImage ( ref windowFrame ) )
        label ( id championshipWinTitle, bounds ( x 16, y 668, width 768, height 32 ), align center, font title, text "${str_championships}" )
        button ( id l1ClassBtn, bounds ( x 16, y 624, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "L1", action ( carClassChanged 1 ) )
        button ( id l2ClassBtn, bounds ( x 80, y 624, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "L2", action ( carClassChanged 2 ) )
        button ( id l3ClassBtn, bounds ( x 144, y 624, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "L3", action ( carClassChanged 3 ) )
        button ( id l4ClassBtn, bounds ( x 208, y 624, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "L4", action ( carClassChanged 4 ) )
        button ( id l5ClassBtn, bounds ( x 272, y 624, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "L5", action ( carClassChanged 5 ) )
        button ( id l6ClassBtn, bounds ( x 336, y 624, width 60, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "F", action ( carClassChanged 6 ) )
        label ( id l1SelectionLabel, bounds ( x 20, y 630, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id l2SelectionLabel, bounds ( x 84, y 630, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id l3SelectionLabel, bounds ( x 148, y 630, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id l4SelectionLabel, bounds ( x 212, y 630, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id l5SelectionLabel, bounds ( x 276, y 630, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        label ( id l6SelectionLabel, bounds ( x 340, y 630, width 16, height 16 ), image ( ref checkTick ), passthruMouseEvent true )
        championshipListWidget
            id championshipList
            bounds ( x 16, y 368, width 380, height 248 )
            background ( color "#202830FF" )
            itemType championship
            size ( x 178, y 74 )
            margin ( left 8, right 8, top 8, bottom 8, rowGab 6, columnGab 8 )
            selectAction ( selectChampionship )
            listItem
                championshipListItem
                    bounds ( x 0, y 0, width 178, height 74 )
                    normal ( color "#2A3440FF" )
                    over ( color "#3A4A5AFF" )
                    select ( color "#6A5420FF" )
                    label ( id titleItem, bounds ( x 6, y 40, width 166, height 26 ), passthruMouseEvent true )
                    card ( id classCard, bounds ( x 6, y 8, width 40, height 16 ), cardDef ( L1 cardL1, L2 cardL2, L3 cardL3, L4 cardL4, L5 cardL5, F cardF ), passthruMouseEvent true )
                    label ( id bronzeCup, bounds ( x 150, y 10, width 14, height 14 ), background ( color "#C08040FF" ), invisible, passthruMouseEvent true )
                    label ( id silverCup, bounds ( x 150, y 10, width 14, height 14 ), background ( color "#D0D0E0FF" ), invisible, passthruMouseEvent true )
                    label ( id goldCup, bounds ( x 150, y 10, width 14, height 14 ), background ( color "#F0C020FF" ), invisible, passthruMouseEvent true )
        button ( id champNavUp, bounds ( x 16, y 332, width 120, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_champ_prev}", action ( champNavUp ) )
        button ( id champNavDown, bounds ( x 276, y 332, width 120, height 28 ), buttonDef ( normal btnN, over btnO, pushed btnP ), text "${str_champ_next}", action ( champNavDown ) )
        window
            id championshipInfo
            bounds ( x 412, y 368, width 372, height 248 )
            background ( color "#202830FF" )
            invisible
            label ( id champInfoDriveLabel, bounds ( x 8, y 222, width 120, height 20 ), font default_small, text "${str_champ_drive}" )
            label ( id champInfoDrive, bounds ( x 132, y 222, width 232, height 20 ), font default_small )
            label ( id champInfoTurboLabel, bounds ( x 8, y 201, width 120, height 20 ), font default_small, text "${str_champ_turbo}" )
            label ( id champInfoTurbo, bounds ( x 132, y 201, width 232, height 20 ), font default_small )
            label ( id champInfoWeightLabel, bounds ( x 8, y 180, width 120, height 20 ), font default_small, text "${str_champ_weight}" )
            label ( id champInfoWeight, bounds ( x 132, y 180, width 232, height 20 ), font default_small )
            label ( id champInfoClassLabel, bounds ( x 8, y 159, width 120, height 20 ), font default_small, text "${str_champ_class}" )
            label ( id champInfoClass, bounds ( x 132, y 159, width 232, height 20 ), font default_small )
            label ( id champInfoLicenseLabel, bounds ( x 8, y 138, width 120, height 20 ), font default_small, text "${str_champ_license}" )
            label ( id champInfoLicense, bounds ( x 132, y 138, width 232, height 20 ), font default_small )
            label ( id champInfoCarLabel, bounds ( x 8, y 117, width 120, height 20 ), font default_small, text "${str_champ_car}" )
            label ( id champInfoCar, bounds ( x 132, y 117, width 232, height 20 ), font default_small )
            label ( id champInfoMakerLabel, bounds ( x 8, y 96, width 120, height 20 ), font default_small, text "${str_champ_maker}" )
            label ( id champInfoMaker, bounds ( x 132, y 96, width 232, height 20 ), font default_small )
            label ( id champInfoHPLabel, bounds ( x 8, y 75, width 120, height 20 ), font default_small, text "${str_champ_hp}" )
            label ( id champInfoHP, bounds ( x 132, y 75, width 232, height 20 ), font default_small )
            label ( id champInfoCCLabel, bounds ( x 8, y 54, width 120, height 20 ), font default_small, text "${str_champ_cc}" )
            label ( id champInfoCC, bounds ( x 132, y 54, width 232, height 20 ), font default_small )
            label ( id champInfoTuneLabel, bounds ( x 8, y 33, width 120, height 20 ), font default_small, text "${str_champ_tune}" )
            label ( id champInfoTune, bounds ( x 132, y 33, width 232, height 20 ), font default_small )
            label ( id champInfoNationLabel, bounds ( x 8, y 12, width 120, height 20 ), font default_small, text "${str_champ_nation}" )
            label ( id champInfoNation, bounds ( x 132, y 12, width 232, height 20 ), font default_small )
        champRaceListWindow
            id champRaceList
            bounds ( x 16, y 112, width 768, height 208 )
            background ( color "#101418FF" )
            rows 1
            cols 4
            margin ( x 8, y 8 )
            gab ( x 8, y 8 )
            zoom ( x 3, y 3 )
            scrollable false
            listItem
                champRaceListItem
                    bounds ( x 0, y 0, width 180, height 192 )
                    normal ( color "#2A3440FF" )
                    over ( color "#3A4A5AFF" )
                    select ( color "#6A5420FF" )
                    label ( id courseImageItem, bounds ( x 6, y 60, width 168, height 126 ), background ( color "#405060FF" ), passthruMouseEvent true )
                    label ( id titleItem, bounds ( x 6, y 32, width 168, height 24 ), passthruMouseEvent true )
                    label ( id lapItem, bounds ( x 6, y 8, width 100, height 20 ), font default_small, passthruMouseEvent true )
                    label ( id seriesArrow, bounds ( x 150, y 8, width 24, height 20 ), align right, text ">", invisible, passthruMouseEvent true )
                    label ( id bronzeCup, bounds ( x 110, y 10, width 14, height 14 ), background ( color "#C08040FF" ), invisible, passthruMouseEvent true )
                    label ( id silverCup, bounds ( x 110, y 10, width 14, height 14 ), background ( color "#D0D0E0FF" ), invisible, passthruMouseEvent true )
                    label ( id goldCup, bounds ( x 110, y 10, width 14, height 14 ), background ( color "#F0C020FF" ), invisible, passthruMouseEvent true )
        label ( id tractionControlCaption, bounds ( x 16, y 76, width 90, height 24 ), font default_small, text "${str_champ_traction}" )
        spin ( id tractionControlSpin, bounds ( x 106, y 76, width 80, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), item ( text "0", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ) )
        label ( id autoShiftCaption, bounds ( x 206, y 76, width 90, height 24 ), font default_small, text "${str_champ_autoshift}" )
        spin ( id autoShiftSpin, bounds ( x 296, y 76, width 80, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), item ( text "${str_level_off}", value off ), item ( text "${str_level_on}", value on ) )
        label ( id steerAidCaption, bounds ( x 396, y 76, width 90, height 24 ), font default_small, text "${str_champ_steeraid}" )
        spin ( id steerAidSpin, bounds ( x 486, y 76, width 80, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), item ( text "0", value 0 ), item ( text "1", value 1 ), item ( text "2", value 2 ), item ( text "3", value 3 ) )
        label ( id absCaption, bounds ( x 586, y 76, width 90, height 24 ), font default_small, text "${str_champ_abs}" )
        spin ( id absSpin, bounds ( x 676, y 76, width 80, height 24 ), margin ( x 2, y 2 ), alwaysShowButtons, label ( font default_small, align center ), item ( text "${str_level_off}", value off ), item ( text "${str_level_on}", value on ) )
        button
            id joinChampRace
            bounds ( x 472, y 16, width 150, height 36 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_champ_start}"
            action ( joinChampRace )
        button
            id championshipCloseBtn
            bounds ( x 634, y 16, width 150, height 36 )
            buttonDef ( normal btnN, over btnO, pushed btnP )
            text "${str_back}"
            action ( closeModeless championshipListWin, modeless mainMenu )
