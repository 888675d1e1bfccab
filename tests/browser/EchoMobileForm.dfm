object EchoMobileForm: TEchoMobileForm
  ClientHeight = 480
  ClientWidth = 320
  Caption = 'Echo main'
end
