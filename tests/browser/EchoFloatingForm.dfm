object EchoFloatingForm: TEchoFloatingForm
  ClientHeight = 200
  ClientWidth = 300
  Caption = 'Echo floating'
  FullScreen = False
end
