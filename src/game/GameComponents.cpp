/*
 * Ties the text names of component classes, fields and handlers to C++ types and member pointers.
 * Each add starts a chain for one class, and the field and handler calls that follow belong to
 * that class alone. The compiler checks the member pointers but not the strings, so renaming a
 * member breaks the build while a misspelt string does not. The result lives in the registry
 * passed in.
 */
#include "game/GameComponents.h"

#include "feedback/CircleCtrl.h"
#include "feedback/EffectCtrl.h"
#include "feedback/GlowEffectCtrl.h"
#include "feedback/UIFloater.h"
#include "feedback/UISoundManager.h"
#include "game/DemoComponents.h"
#include "platform/core/Registry.h"
#include "platform/render/Mesh.h"
#include "holder/ButtonHandler.h"
#include "holder/UIGeneral.h"
#include "holder/UIHolderCtrl.h"
#include "menu/UIMenuCtrl.h"
#include "park/CollectionManager.h"
#include "park/DinoCtrl.h"
#include "park/DinoSoundManager.h"
#include "puzzle/BtnHintCtrl.h"
#include "puzzle/PuzzleManager.h"
#include "title/TitleManager.h"

namespace fp {

// A member needs an entry only if it must be reachable by name. Methods that other classes call
// directly, such as ButtonHandler::Set_Button from UIHolderCtrl::makeButton, do without one.
void registerGameComponents(ComponentRegistry& registry) {
    registerDemoComponents(registry);
    // The holder code reaches Set_Piece, Set_AllIn, Set_AllOut and the state queries through
    // callbacks bound in C++, so they have no handler here.
    registry.add<PuzzleManager>("PuzzleManager")
        .field("mat_Piece", &PuzzleManager::mat_Piece)
        .field("mat_Completed", &PuzzleManager::mat_Completed)
        .handler("Button_Start", &PuzzleManager::Button_Start)
        .handler("Button_Back", &PuzzleManager::Button_Back)
        .handler("Start_FadeOut", &PuzzleManager::Start_FadeOut)
        .handler("Button_Exit", &PuzzleManager::Button_Exit)
        .handler("Button_Quit", &PuzzleManager::Button_Quit)
        .handler("Button_Collection", &PuzzleManager::Button_Collection)
        .handler("Restart_Play", &PuzzleManager::Restart_Play)
        .handler("Init_PuzzleObject", &PuzzleManager::Init_PuzzleObject)
        .handler("Button_Left", &PuzzleManager::Button_Left)
        .handler("Button_Right", &PuzzleManager::Button_Right)
        .handler("Button_Close", &PuzzleManager::Button_Close)
        .handler("Popup_AskQuit", &PuzzleManager::Popup_AskQuit)
        .handler("Popup_AskExit", &PuzzleManager::Popup_AskExit)
        .handler("Popup_AskRestart", &PuzzleManager::Popup_AskRestart)
        .handler("Button_Hint", &PuzzleManager::Button_Hint);
    // The UIHolderCtrl copy constructor carries over these same two fields; a field added here
    // must be added there too, or a copied component loses its value. Button_Fold and the scroll
    // handlers take a panel index, 0 for left and 1 for right, and do nothing for other values.
    registry.add<UIHolderCtrl>("UIHolderCtrl")
        .field("spr_Arrows", &UIHolderCtrl::spr_Arrows)
        .field("obj_PieceButton", &UIHolderCtrl::obj_PieceButton)
        .handler("Button_Fold", &UIHolderCtrl::Button_Fold)
        .handler("Button_ScrollUp", &UIHolderCtrl::Button_ScrollUp)
        .handler("Button_ScrollDown", &UIHolderCtrl::Button_ScrollDown)
        .handler("Button_Menu", &UIHolderCtrl::Button_Menu)
        .handler("Button_AllIn", &UIHolderCtrl::Button_AllIn)
        .handler("Button_AllOut", &UIHolderCtrl::Button_AllOut)
        .handler("Restart_Play", &UIHolderCtrl::Restart_Play);
    // For buttons made by UIHolderCtrl this value is replaced at once, since Set_Button writes the
    // piece index into it.
    registry.add<ButtonHandler>("ButtonHandler").field("m_Index", &ButtonHandler::m_Index);
    // Needs no fields: start() finds the camera, the rectangle and the ring from its own node.
    registry.add<UIGeneral>("UIGeneral");
    registry.add<CircleCtrl>("CircleCtrl");
    registry.add<GlowEffectCtrl>("GlowEffectCtrl");
    registry.add<UIFloater>("UIFloater");
    registry.add<EffectCtrl>("EffectCtrl").field("m_fTime_Duration", &EffectCtrl::m_fTime_Duration);
    registry.add<UIMenuCtrl>("UIMenuCtrl")
        .field("obj_GlowEffect", &UIMenuCtrl::obj_GlowEffect)
        .field("spr_Lang", &UIMenuCtrl::spr_Lang)
        .field("bgm_Drums", &UIMenuCtrl::bgm_Drums)
        .field("spr_Sound", &UIMenuCtrl::spr_Sound)
        .handler("Button_Left", &UIMenuCtrl::Button_Left)
        .handler("Button_Right", &UIMenuCtrl::Button_Right)
        .handler("Close_PopCondition", &UIMenuCtrl::Close_PopCondition)
        .handler("Button_Language", &UIMenuCtrl::Button_Language)
        .handler("Button_Sound", &UIMenuCtrl::Button_Sound);
    registry.add<BtnHintCtrl>("BtnHintCtrl");
    registry.add<TitleManager>("TitleManager")
        .field("snd_Explode", &TitleManager::snd_Explode)
        .field("bgm_Drums", &TitleManager::bgm_Drums);
    // The holder code does not use this handler but the static play_UISound, whose name differs
    // only in the case of its first letter.
    registry.add<UISoundManager>("UISoundManager").field("Sounds", &UISoundManager::Sounds)
        .handler("Play_UISound", &UISoundManager::Play_UISound);
    registry.add<CollectionManager>("CollectionManager")
        .field("snd_Clips", &CollectionManager::snd_Clips)
        .field("snd_BGM", &CollectionManager::snd_BGM)
        .handler("Button_GoBack", &CollectionManager::Button_GoBack)
        .handler("Button_Menu", &CollectionManager::Button_Menu)
        .handler("Button_Select", &CollectionManager::Button_Select);
    registry.add<DinoCtrl>("DinoCtrl").field("m_fSpeed", &DinoCtrl::m_fSpeed).field("m_Index", &DinoCtrl::m_Index);
    registry.add<DinoSoundManager>("DinoSoundManager").handler("Play_Audio", &DinoSoundManager::Play_Audio);
}

}  // namespace fp
