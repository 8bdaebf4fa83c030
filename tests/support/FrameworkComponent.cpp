/*
 * Builds the host's picture of a framework component: a buffered data-in port at the framework's
 * state-number field, plus one render procedure whose input and output stem formats both equal
 * `format`.
 */
#include "FrameworkComponent.h"

#include "AAX_Enums.h"
#include "AAX_Properties.h"
#include "IPlugAAX_RenderInfo.h"

namespace vuno_test
{

vunohost::ComponentDescription FrameworkComponent(AAX_EStemFormat format)
{
  vunohost::FieldDescription statePort;
  statePort.mIndex = iplug::kFieldCurrentStateNumber;
  statePort.mKind = vunohost::FieldKind::kDataInPort;
  // Each packet carries one 64-bit state number.
  statePort.mPacketSize = sizeof(int64_t);
  statePort.mPortType = AAX_eDataInPortType_Buffered;

  vunohost::ProcessProcedureDescription render;
  render.mProperties = {{AAX_eProperty_InputStemFormat, format},
                        {AAX_eProperty_OutputStemFormat, format}};

  vunohost::ComponentDescription component;
  component.mFields.push_back(statePort);
  component.mProcedures.push_back(render);
  return component;
}

} // namespace vuno_test
