// The host's container for a plug-in's editor view: the native parent window the view is
// created in, and the host services the view calls back (parameter clicks, view size).
// Implemented by the host; the host's GUI thread is the only one that uses it.
#pragma once

#include "AAX_Types.h"
#include "ACFUnknown.h"

constexpr acfIID IID_AAX_IViewContainer{0x4141585F'56494557ull};

// Kinds of native parent window.
enum AAX_EViewContainer_Type : int32_t
{
  AAX_eViewContainer_Type_NULL = 0,
  AAX_eViewContainer_Type_NSView = 1,
  AAX_eViewContainer_Type_UIView = 2,
  AAX_eViewContainer_Type_HWND = 3 // a window handle (here: an X window id)
};

// Modifier keys and buttons that come with a click.
enum AAX_EModifiers : uint32_t
{
  AAX_eModifiers_None = 0,
  AAX_eModifiers_Shift = 1u << 0,
  AAX_eModifiers_Control = 1u << 1,
  AAX_eModifiers_Option = 1u << 2,
  AAX_eModifiers_SecondaryButton = 1u << 3
};

// A size or position in window pixels.
struct AAX_Point
{
  float vert = 0.0f;
  float horz = 0.0f;
};

class AAX_IViewContainer : public IACFUnknown
{
public:
  virtual int32_t GetType() = 0;
  // The native parent window, of the kind GetType tells.
  virtual void* GetPtr() = 0;
  // The view asks for a new size (window pixels); the host resizes its window around it.
  virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
  // A click on the control of a host parameter, offered to the host before the view acts
  // on it. AAX_SUCCESS: the host handled it (e.g. a modifier-click that opens automation);
  // anything else: the view handles the click itself.
  virtual AAX_Result HandleParameterMouseDown(AAX_CParamID paramID, uint32_t modifiers) = 0;
};
